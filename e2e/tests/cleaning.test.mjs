// The cleaner, its large-file tab and the browser screen in the real window, on a fixture home
// whose category folders come from TEMP, APPDATA and LOCALAPPDATA. One program for the whole
// flow: each step works on what the one before left on disk.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  closeSync,
  existsSync,
  ftruncateSync,
  mkdirSync,
  openSync,
  readdirSync,
  writeFileSync,
} from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { App, binary, freshEnvironment } from "../lib/app.mjs";
import { byTestId, click, textOf, waitForGone, waitForTestId } from "../lib/page.mjs";

const MIB = 1024 * 1024;

function file(path, size) {
  mkdirSync(dirname(path), { recursive: true });
  const fd = openSync(path, "w");
  ftruncateSync(fd, size); // sparse: only the size matters to every command here
  closeSync(fd);
}

// Relative to HOME. Each file's fate is named by the category that takes it; "kept" files must
// survive every step.
const FIXTURE = {
  temp: ["AppData/Local/Temp/setup-1234.tmp", "AppData/Local/Temp/unpacked/part.dat"],
  logs: ["AppData/Local/Logs/updater.log"],
  cacheOnly: ["AppData/Roaming/Editor/cache/blob.bin", "AppData/Roaming/Editor/report.bak"],
  browser: [
    "AppData/Local/Google/Chrome/User Data/Default/Cache/data_0",
    "AppData/Local/Google/Chrome/User Data/Default/Code Cache/js/index",
    "AppData/Local/Mozilla/Firefox/Profiles/abcd.default/cache2/entries/E1",
  ],
  kept: [
    "AppData/Local/Temp/system-report.dat", // protected fragment "system", beside the temp files
    "AppData/Local/Logs/systemcheck.log", // a log the log selection leaves
    "AppData/Roaming/Editor/settings.json", // no cleanable word or extension
  ],
  large: ["Videos/holiday.mkv", "Downloads/disk-image.iso"],
};

function buildHome(home) {
  let size = 1000;
  for (const [group, paths] of Object.entries(FIXTURE)) {
    for (const path of paths) file(join(home, path), group === "large" ? 150 * MIB : (size += 111));
  }
}

function categoryEnvironment() {
  const env = freshEnvironment();
  return {
    ...env,
    TEMP: join(env.HOME, "AppData/Local/Temp"),
    APPDATA: join(env.HOME, "AppData/Roaming"),
    LOCALAPPDATA: join(env.HOME, "AppData/Local"),
  };
}

// The command line's scan of the same folders: what the screens must show.
function commandLineScan(env) {
  const out = execFileSync(binary, ["call", "scan_for_cleaning_cmd"], {
    env: { ...process.env, ...env },
    stdio: ["ignore", "pipe", "ignore"],
  });
  const answer = JSON.parse(out);
  return Object.fromEntries(answer.categories.map((entry) => [entry.category, entry]));
}

const present = (env, paths) => paths.filter((path) => existsSync(join(env.HOME, path)));

function formatBytes(bytes) {
  const units = ["B", "KB", "MB", "GB", "TB"];
  if (!bytes) return "0 B";
  const k = Math.min(units.length - 1, Math.floor(Math.log(bytes) / Math.log(1024)));
  return `${Math.round((bytes / 1024 ** k) * 100) / 100} ${units[k]}`;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe("cleaning in the window", () => {
  const env = categoryEnvironment();
  let app;

  before(async () => {
    buildHome(env.HOME);
    app = await App.start(env);
  });
  after(async () => {
    await app?.close();
  });

  test("the system scan shows the command line's counts; cleaning removes only the ticked categories' files", async () => {
    const expected = commandLineScan(env);
    // The fixture proves something only when the core sees it as designed.
    assert.equal(expected.temp.files_count, 2);
    assert.equal(expected.logs.files_count, 1);
    assert.equal(expected.browser.files_count, 3);

    await click(app, "nav-cleaner");
    await click(app, "cleaner-scan");
    await waitForTestId(app, "cleaner-totals", { timeoutMs: 20000 });
    for (const category of ["temp", "logs", "cache"]) {
      assert.equal(
        await textOf(app, `category-count-${category}`),
        String(expected[category].files_count),
        category,
      );
      assert.equal(
        await textOf(app, `category-size-${category}`),
        formatBytes(expected[category].space_to_free),
        category,
      );
    }
    assert.equal(
      await textOf(app, "category-browser"),
      null,
      "browser files have their own screen",
    );
    // Each file once over the rows shown: the browser caches are found again under the cache row.
    const shown = FIXTURE.temp.length + FIXTURE.logs.length + FIXTURE.cacheOnly.length + FIXTURE.browser.length;
    assert.match(await textOf(app, "cleaner-totals"), new RegExp(`^${shown} fichiers • `));
    await pause(600);
    await app.screenshot("cleaner-scan-results");

    // Leave the application caches for the browser screen: only temp and logs are cleaned.
    await click(app, "category-check-cache");
    await click(app, "clean-all");
    // Nothing goes before the question is answered; safe mode, on by default, says so.
    await waitForTestId(app, "clean-confirmation");
    assert.match(await textOf(app, "clean-confirm"), /Désactiver le mode sûr et supprimer/);
    assert.deepEqual(present(env, FIXTURE.temp), FIXTURE.temp);
    await click(app, "clean-confirm");
    await waitForTestId(app, "clean-report", { timeoutMs: 20000 });
    assert.equal(await textOf(app, "clean-report-files"), "3");
    assert.equal(
      await textOf(app, "clean-report-size"),
      formatBytes(expected.temp.space_to_free + expected.logs.space_to_free),
    );
    assert.deepEqual(present(env, [...FIXTURE.temp, ...FIXTURE.logs]), []);
    assert.deepEqual(present(env, FIXTURE.kept), FIXTURE.kept);
    assert.deepEqual(present(env, [...FIXTURE.cacheOnly, ...FIXTURE.browser]), [
      ...FIXTURE.cacheOnly,
      ...FIXTURE.browser,
    ]);
    // The emptied subfolder goes; the temp folder itself stays with its protected file.
    assert.deepEqual(readdirSync(env.TEMP), ["system-report.dat"]);
    await pause(300);
    await app.screenshot("cleaner-cleaned");
  });

  test("the large-file tab deletes the ticked one of two 150 MB files", async () => {
    await click(app, "cleaner-tab-large-files");
    await click(app, "large-files-search");
    await waitForTestId(app, "large-file-row-1", { timeoutMs: 20000 });
    const listed = () =>
      app.execute(
        "return [...document.querySelectorAll('[data-testid^=\"large-file-row-\"]')].map((row) => row.dataset.path);",
      );
    const paths = await listed();
    const wanted = FIXTURE.large.map((path) => join(env.HOME, path));
    assert.deepEqual([...paths].sort(), [...wanted].sort());
    assert.equal(await textOf(app, "large-file-size-0"), "150.00 MB");
    assert.equal(await textOf(app, "large-file-size-1"), "150.00 MB");

    const gone = paths.indexOf(join(env.HOME, FIXTURE.large[0]));
    await click(app, `large-file-check-${gone}`);
    await pause(300);
    await app.screenshot("large-files-ticked");
    await click(app, "large-files-delete");
    await click(app, "large-files-confirm");
    await app.waitFor(
      async () => (await listed()).length === 1 && (await textOf(app, "large-files-message")),
      { what: "the list searched again after the deletion", timeoutMs: 20000 },
    );
    assert.equal(
      await textOf(app, "large-files-message"),
      "✓ 1 fichiers supprimés - 0.15 GB libérés",
    );
    assert.deepEqual(await listed(), [join(env.HOME, FIXTURE.large[1])]);
    assert.deepEqual(present(env, FIXTURE.large), [FIXTURE.large[1]]);
    await pause(300);
    await app.screenshot("large-files-after-delete");
  });

  test("the browser screen shows the command line's counts and, once confirmed, deletes them with one history entry", async () => {
    const expected = commandLineScan(env);
    assert.equal(expected.browser.files_count, 3);
    assert.ok(expected.cache.files_count >= 5, "the cache category holds the browser files too");

    await click(app, "nav-browser");
    await click(app, "browser-scan");
    await waitForTestId(app, "browser-total-files", { timeoutMs: 20000 });
    for (const category of ["browser", "cache"]) {
      assert.equal(
        await textOf(app, `browser-category-count-${category}`),
        `${expected[category].files_count} fichiers`,
      );
    }
    // A file found by both categories is one file on disk: counted once.
    assert.equal(
      await textOf(app, "browser-total-files"),
      `${FIXTURE.browser.length + FIXTURE.cacheOnly.length} fichiers`,
    );
    await pause(600);
    await app.screenshot("browser-scan-results");

    await click(app, "browser-clean-all");
    await waitForTestId(app, "browser-confirmation");
    await pause(400);
    await app.screenshot("browser-confirmation");
    await click(app, "browser-confirm");
    await waitForTestId(app, "browser-history-entry-0", { timeoutMs: 20000 });
    await waitForGone(app, "browser-confirmation");

    assert.deepEqual(present(env, [...FIXTURE.browser, ...FIXTURE.cacheOnly]), []);
    assert.deepEqual(present(env, FIXTURE.kept), FIXTURE.kept);
    assert.deepEqual(present(env, FIXTURE.large), [FIXTURE.large[1]]);
    assert.equal(await textOf(app, "browser-history-count"), "1");
    assert.equal(await textOf(app, "browser-history-entry-1"), null);
    // Browser caches are counted in both categories but each file is deleted, and counted, once.
    const unique = FIXTURE.browser.length + FIXTURE.cacheOnly.length;
    assert.match(
      await textOf(app, "browser-history-entry-0"),
      new RegExp(`\\b${unique} fichiers • `),
    );
    // The screen scanned again after the deletion: nothing left to clean.
    await app.waitFor(async () => (await textOf(app, "browser-total-files")) === "0 fichiers", {
      what: "the re-scan to show no browser files",
    });
    await pause(600);
    await app.screenshot("browser-cleaned");
  });
});
