// The quarantine in the real window: a quick scan of a fixture home finds the EICAR test file,
// the quarantine button takes it out of its folder with nothing readable left on disk, the
// quarantine tab restores it byte for byte with its mode, and a second quarantine is deleted
// for good.

import assert from "node:assert/strict";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";

import { App, freshEnvironment } from "../lib/app.mjs";
import { click, textOf, waitForGone, waitForTestId } from "../lib/page.mjs";

const EICAR =
  "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

let app;
let env;
let eicar;

// Every regular file below the run's folders (home, data, cache, config, state) that holds it.
function filesHolding(text) {
  const found = [];
  const visit = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) visit(path);
      else if (entry.isFile() && readFileSync(path).includes(text)) found.push(path);
    }
  };
  visit(dirname(env.HOME));
  return found;
}

async function scanAndQuarantine() {
  await click(app, "malware-tab-scan");
  await click(app, "malware-mode-quick");
  await click(app, "malware-scan");
  await waitForTestId(app, "malware-results", { timeoutMs: 60000 });
  assert.equal(
    await app.execute(
      "return document.querySelector('[data-testid=\"malware-result-0\"]').dataset.path;",
    ),
    eicar,
  );
  await click(app, "malware-result-check-0");
  assert.equal(await textOf(app, "malware-quarantine"), "Mettre en quarantaine (1)");
  await click(app, "malware-quarantine");
  await waitForGone(app, "malware-results");
  assert.equal(existsSync(eicar), false);
}

async function openQuarantine() {
  await click(app, "malware-tab-quarantine");
  await waitForTestId(app, "quarantine-row-0");
}

before(async () => {
  env = freshEnvironment();
  eicar = join(env.HOME, "Downloads", "eicar.com");
  mkdirSync(dirname(eicar), { recursive: true });
  writeFileSync(eicar, EICAR);
  chmodSync(eicar, 0o640);
  app = await App.start(env);
  await click(app, "nav-malware");
  await waitForTestId(app, "malware-scan", { timeoutMs: 60000 });
});

after(async () => {
  await app?.close();
});

test("quarantine takes the file away and leaves nothing readable", async () => {
  await scanAndQuarantine();
  assert.deepEqual(filesHolding(EICAR), []);
  await openQuarantine();
  const row = await textOf(app, "quarantine-row-0");
  assert.match(row, /eicar\.com/);
  assert.ok(row.includes(dirname(eicar)), row);
  assert.match(row, /EICAR/);
  assert.match(row, /68 B/);
  // At the window's default width the folder keeps a readable width and every button is whole,
  // without scrolling the table sideways.
  const layout = await app.execute(`
    const region = document.querySelector('[data-testid="quarantine-table"]').parentElement;
    const edge = region.getBoundingClientRect().right;
    const folder = document.querySelector('[data-testid="quarantine-folder-0"]');
    const buttons = [...document.querySelectorAll('[data-testid="quarantine-row-0"] button')];
    return {
      window: window.innerWidth,
      sideways: region.scrollWidth > region.clientWidth,
      folder: folder.getBoundingClientRect().width,
      cut: buttons.filter((b) => b.scrollWidth > b.clientWidth || b.getBoundingClientRect().right > edge)
        .map((b) => b.innerText),
    };`);
  assert.equal(layout.window, 1200);
  assert.equal(layout.sideways, false);
  assert.ok(layout.folder >= 150, `folder column ${layout.folder}px`);
  assert.deepEqual(layout.cut, []);
  await app.screenshot("quarantine-list");
});

test("restore puts back the same bytes with the same mode", async () => {
  await click(app, "quarantine-restore-0");
  await waitForTestId(app, "quarantine-empty");
  assert.equal(readFileSync(eicar, "latin1"), EICAR);
  assert.equal(statSync(eicar).mode & 0o7777, 0o640);
});

test("a second quarantine deleted for good leaves nothing behind", async () => {
  await scanAndQuarantine();
  await openQuarantine();
  await click(app, "quarantine-delete-0");
  await click(app, "quarantine-confirm");
  await waitForTestId(app, "quarantine-empty");
  assert.equal(existsSync(eicar), false);
  assert.deepEqual(filesHolding(EICAR), []);
  const listed = await app.invoke("list_quarantine_cmd");
  assert.deepEqual(listed, { ok: true, value: [] });
  await app.screenshot("quarantine-empty");
});
