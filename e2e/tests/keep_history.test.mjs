// What the person chose stays chosen, in the real window: a path added to "Toujours conserver" in
// Settings reaches the keep list the command line reads and is left out of the cleaning scan, and
// the History screen lists the window's scan, shows it in full and exports it to CSV.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, utimesSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { App, binary, freshEnvironment } from "../lib/app.mjs";
import { byTestId, click, textOf, waitForTestId } from "../lib/page.mjs";

async function type(app, testId, text) {
  const element = await app.waitFor(() => app.session.findElement(byTestId(testId)), {
    what: `${testId} to appear`,
  });
  await app.session.command("POST", `/element/${element}/clear`, {});
  await app.session.command("POST", `/element/${element}/value`, { text });
}

function commandLine(env, args) {
  return execFileSync(binary, args, {
    env: { ...process.env, ...env },
    stdio: ["ignore", "pipe", "ignore"],
  }).toString();
}

describe("keep list and history", () => {
  const env = freshEnvironment();
  let app;
  let kept;

  before(async () => {
    // Two scratch files a person's own cleaner takes: one the person keeps from the window. (The
    // shipped temporary-files cleaner waits a day after a file's change time, which a test cannot
    // set back.)
    const temp = join(env.HOME, "scratch");
    mkdirSync(join(temp, "project"), { recursive: true });
    const cleaners = join(env.XDG_CONFIG_HOME, "brivantor", "cleaners");
    mkdirSync(cleaners, { recursive: true });
    writeFileSync(
      join(cleaners, "scratch.json"),
      JSON.stringify({
        id: "scratch",
        label: { fr: "Brouillons", en: "Scratch" },
        group: "system",
        category: "temp",
        rows: [
          {
            id: "files",
            label: { fr: "Fichiers", en: "Files" },
            places: [{ path: "$HOME/scratch", take: "every_file" }],
          },
        ],
      }),
    );
    kept = join(temp, "project", "notes.tmp");
    writeFileSync(kept, "keep me");
    writeFileSync(join(temp, "stale.tmp"), "stale");
    const old = new Date(Date.now() - 3 * 86400 * 1000);
    utimesSync(kept, old, old);
    utimesSync(join(temp, "stale.tmp"), old, old);
    app = await App.start(env);
  });
  after(async () => {
    await app?.close();
  });

  test("a path kept from Settings is in the list and out of the cleaning scan", async () => {
    await click(app, "nav-settings");
    await type(app, "keep-path", join(env.HOME, "scratch", "project"));
    await click(app, "keep-add");
    await waitForTestId(app, "keep-entry");
    assert.equal(commandLine(env, ["keep", "list"]).trim(), join(env.HOME, "scratch", "project"));

    await click(app, "nav-cleaner");
    await click(app, "cleaner-scan");
    await waitForTestId(app, "cleaner-totals", { timeoutMs: 20000 });
    assert.equal(await textOf(app, "application-count-scratch"), "1");
    await app.screenshot("keep-cleaner-scan");
  });

  test("the history lists the window's scan, shows it in full and exports it", async () => {
    await click(app, "nav-history");
    await waitForTestId(app, "history-run", { timeoutMs: 10000 });
    assert.match(await textOf(app, "history-run"), /Analyse/);
    await click(app, "history-run");
    assert.equal(await textOf(app, "history-details-who"), "la fenêtre");
    await app.screenshot("history-details");
    await click(app, "history-details-close");

    await click(app, "history-export-csv");
    const target = join(env.HOME, "runs.csv");
    await type(app, "history-export-path", target);
    await click(app, "history-export-save");
    await waitForTestId(app, "history-saved");
    assert.ok(existsSync(target));
    const csv = readFileSync(target, "utf8");
    assert.match(csv, /^started,ended,kind,who,command,/);
    assert.match(csv, /"scan","window","scan_for_cleaning_cmd"/);
  });
});
