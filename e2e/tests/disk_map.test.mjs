// The disk map in the real window, on a fixture home: the map of the home folder, going into a
// folder and back, a folder shown in the file manager, a file sent to the large-file tab, what
// grew since the last map, and a scan written by ncdu opened from its file.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { App, freshEnvironment, tempFolder } from "../lib/app.mjs";
import { recordOutsideLinks } from "../lib/outside_links.mjs";
import { click, textOf, waitForTestId } from "../lib/page.mjs";

const MIB = 1024 * 1024;

let app;
let home;
let openedLinks;

function write(relative, bytes) {
  const path = join(home, relative);
  mkdirSync(join(path, ".."), { recursive: true });
  writeFileSync(path, Buffer.alloc(bytes, 7));
}

// The recorder also stands in for the file manager: the desktop opens folders with it.
function recordFolders(env) {
  const desktop = join(
    env.XDG_DATA_HOME,
    "applications",
    "record-link.desktop",
  );
  writeFileSync(
    desktop,
    "[Desktop Entry]\nType=Application\nName=Record link\n" +
      `Exec=${join(env.HOME, "record-link")} %u\n` +
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;inode/directory;\n",
  );
  writeFileSync(
    join(env.XDG_CONFIG_HOME, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=record-link.desktop\n" +
      "x-scheme-handler/https=record-link.desktop\ninode/directory=record-link.desktop\n",
  );
}

const tileNames = () =>
  app.execute(
    "return [...document.querySelectorAll('[data-testid=\"diskmap-tile\"]')].map((t) => t.dataset.name);",
  );

async function clickTile(name) {
  const tile = await app.waitFor(
    () =>
      app.session.findElement(
        `[data-testid="diskmap-tile"][data-name="${name}"]`,
      ),
    {
      what: `the tile ${name}`,
    },
  );
  await app.session.command("POST", `/element/${tile}/click`, {});
}

before(async () => {
  const env = freshEnvironment();
  home = env.HOME;
  write("Videos/film.mkv", 6 * MIB);
  write("Videos/clip.mp4", 2 * MIB);
  write("Documents/report.pdf", 3 * MIB);
  write("disk.iso", 4 * MIB);
  for (let i = 0; i < 40; i += 1) write(`Documents/notes/n${i}.txt`, 100);
  // A link to a big outside folder must not count.
  const outside = tempFolder();
  writeFileSync(join(outside, "elsewhere.bin"), Buffer.alloc(20 * MIB, 1));
  symlinkSync(outside, join(home, "link-out"));
  openedLinks = recordOutsideLinks(env);
  recordFolders(env);
  app = await App.start(env);
});

after(async () => {
  await app?.close();
});

test("the map of the home folder shows its largest entries, links not followed", async () => {
  await click(app, "nav-diskmap");
  await click(app, "diskmap-scan");
  await waitForTestId(app, "diskmap-treemap", { timeoutMs: 60000 });
  assert.deepEqual(await tileNames(), ["Videos", "disk.iso", "Documents"]);
  // The fixture's 44 files and the link recorder; nothing from behind the link.
  assert.match(
    await textOf(app, "diskmap-summary"),
    /^15\.\d+ MB sur le disque · 45 fichiers · 3 dossiers$/,
  );
  await app.screenshot("disk-map-home");
});

test("a folder opens on click, the breadcrumb leads back", async () => {
  await clickTile("Videos");
  await app.waitFor(async () => (await tileNames()).includes("film.mkv"), {
    what: "the folder's files",
  });
  assert.deepEqual(await tileNames(), ["film.mkv", "clip.mp4"]);
  await click(app, "diskmap-up");
  await app.waitFor(async () => (await tileNames()).includes("Videos"), {
    what: "the home map again",
  });
});

test("a folder opens in the file manager", async () => {
  const link = await app.session.findElement('[data-testid="diskmap-open"]');
  await app.session.command("POST", `/element/${link}/click`, {});
  await app.waitFor(() => openedLinks().length >= 1, {
    what: "the file manager to open",
  });
  const opened = openedLinks();
  assert.equal(opened.length, 1);
  assert.equal(opened[0].replace(/^file:\/\//, ""), join(home, "Videos"));
});

test("a file goes to the large-file tab", async () => {
  const send = await app.session.findElement('[data-testid="diskmap-send"]');
  await app.session.command("POST", `/element/${send}/click`, {});
  await waitForTestId(app, "large-file-row-0");
  const path = await app.execute(
    "return document.querySelector('[data-testid=\"large-file-row-0\"]').dataset.path;",
  );
  assert.equal(path, join(home, "disk.iso"));
  await app.screenshot("disk-map-sent-to-large-files");
});

test("the next map of the home says what grew since the last one", async () => {
  write("Videos/new-film.mkv", 5 * MIB);
  await click(app, "nav-diskmap");
  await click(app, "diskmap-scan");
  await waitForTestId(app, "diskmap-growth", { timeoutMs: 60000 });
  assert.match(
    await textOf(app, "diskmap-growth"),
    /^\+5(\.\d+)? MB depuis le \d+ \S+$/,
  );
  await click(app, "diskmap-order-growth");
  const first = await app.execute(
    "return document.querySelector('[data-testid=\"diskmap-largest-row\"]').textContent;",
  );
  assert.match(first, /^Videos.*\+5(\.\d+)? MB depuis le/);
});

test("a scan written by ncdu opens from its file and is shown only", async () => {
  const scanned = tempFolder();
  mkdirSync(join(scanned, "elsewhere"));
  writeFileSync(join(scanned, "elsewhere", "big.bin"), Buffer.alloc(3 * MIB, 1));
  const file = join(tempFolder(), "scan.json.gz");
  execFileSync("sh", ["-c", 'ncdu -o - "$1" | gzip > "$2"', "sh", scanned, file]);
  const input = await app.session.findElement(
    '[data-testid="diskmap-open-scan-file"]',
  );
  await app.session.command("POST", `/element/${input}/value`, {
    text: file,
  });
  await waitForTestId(app, "diskmap-imported", { timeoutMs: 30000 });
  assert.match(await textOf(app, "diskmap-imported"), /ncdu/);
  assert.deepEqual(await tileNames(), ["elsewhere"]);
  const actions = await app.execute(
    "return document.querySelectorAll('[data-testid=\"diskmap-open\"], [data-testid=\"diskmap-send\"]').length;",
  );
  assert.equal(actions, 0);
  await app.screenshot("disk-map-opened-scan");
});
