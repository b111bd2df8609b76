// The cleaner, its large-file tab and the browser screen in the real window, on a fixture home
// that the shipped cleaner definitions find: a Chromium profile and the desktop's thumbnails. One
// program for the whole flow: each step works on what the one before left on disk.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { closeSync, existsSync, mkdirSync, openSync, writeFileSync, writeSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { App, binary, freshEnvironment } from "../lib/app.mjs";
import { click, textOf, waitForGone, waitForTestId } from "../lib/page.mjs";

const MIB = 1024 * 1024;

// Written for real, not sparse: a deletion says what it gave back to the disk, its blocks.
function file(path, size) {
  mkdirSync(dirname(path), { recursive: true });
  const fd = openSync(path, "w");
  const chunk = Buffer.alloc(Math.min(size, 8 * MIB), 1);
  for (let written = 0; written < size; written += chunk.length) {
    writeSync(fd, chunk, 0, Math.min(chunk.length, size - written));
  }
  closeSync(fd);
}

// Each file's fate is named by the application that takes it; "kept" files must survive every
// step. Paths are built from the environment, since the definitions read the XDG folders.
function fixture(env) {
  const config = env.XDG_CONFIG_HOME;
  const cache = env.XDG_CACHE_HOME;
  return {
    thumbnails: [join(cache, "thumbnails/normal/a1.png"), join(cache, "thumbnails/large/b2.png")],
    chromium: [
      join(cache, "chromium/Default/Cache/Cache_Data/data_0"),
      join(cache, "chromium/Default/Code Cache/js/index"),
      join(config, "chromium/Default/GPUCache/data_1"),
    ],
    kept: [
      join(config, "chromium/Default/Cookies"), // never taken, beside the caches
      join(config, "chromium/Default/Bookmarks"),
      join(config, "Editor/settings.json"), // no definition names it
    ],
    large: [join(env.HOME, "Videos/holiday.mkv"), join(env.HOME, "Downloads/disk-image.iso")],
  };
}

function buildHome(env, files) {
  let size = 1000;
  for (const [group, paths] of Object.entries(files)) {
    for (const path of paths) file(path, group === "large" ? 150 * MIB : (size += 111));
  }
  writeFileSync(join(env.XDG_CONFIG_HOME, "chromium/Local State"), '{"profile":{"info_cache":{"Default":{}}}}');
}

// The command line's scan of the same home: what the screens must show, by application.
function commandLineScan(env) {
  const out = execFileSync(binary, ["call", "scan_for_cleaning_cmd"], {
    env: { ...process.env, ...env },
    stdio: ["ignore", "pipe", "ignore"],
  });
  const answer = JSON.parse(out);
  return { ...answer, byId: Object.fromEntries(answer.cleaners.map((entry) => [entry.id, entry])) };
}

const present = (paths) => paths.filter((path) => existsSync(path));

function formatBytes(bytes) {
  const units = ["B", "KB", "MB", "GB", "TB"];
  if (!bytes) return "0 B";
  const k = Math.min(units.length - 1, Math.floor(Math.log(bytes) / Math.log(1024)));
  return `${Math.round((bytes / 1024 ** k) * 100) / 100} ${units[k]}`;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Every application box the page shows, with its state.
function boxes(app) {
  return app.execute(
    `return [...document.querySelectorAll('[data-testid^="application-check-"]')].map((box) => ({
       id: box.dataset.testid.slice('application-check-'.length), checked: box.checked, disabled: box.disabled }));`,
  );
}

describe("cleaning in the window", () => {
  const env = freshEnvironment();
  const FIXTURE = fixture(env);
  let app;

  before(async () => {
    buildHome(env, FIXTURE);
    app = await App.start(env);
  });
  after(async () => {
    await app?.close();
  });

  test("the system scan shows the command line's applications; cleaning removes only the ticked one's files", async () => {
    const expected = commandLineScan(env);
    // The fixture proves something only when the core sees it as designed.
    assert.equal(expected.byId.thumbnails.files_count, 2);
    assert.equal(expected.byId.chromium.files_count, 3);

    await click(app, "nav-cleaner");
    await click(app, "cleaner-scan");
    await waitForTestId(app, "cleaner-totals", { timeoutMs: 20000 });
    for (const id of ["thumbnails", "chromium"]) {
      assert.equal(await textOf(app, `application-count-${id}`), String(expected.byId[id].files_count), id);
      assert.equal(await textOf(app, `application-size-${id}`), formatBytes(expected.byId[id].space_to_free), id);
    }
    assert.match(await textOf(app, "cleaner-found"), new RegExp(`\\b${expected.unique_files} fichiers • `));
    await pause(600);
    await app.screenshot("cleaner-scan-results");

    // Leave everything but the thumbnails for later: the figure to free follows the ticks.
    for (const box of await boxes(app)) {
      if (box.id !== "thumbnails" && box.checked) await click(app, `application-check-${box.id}`);
    }
    assert.equal(
      await textOf(app, "cleaner-totals"),
      `2 fichiers • ${formatBytes(expected.byId.thumbnails.space_to_free)} à libérer`,
    );
    await click(app, "clean-all");
    // Nothing goes before the question is answered; safe mode, on by default, says so.
    await waitForTestId(app, "clean-confirmation");
    assert.match(await textOf(app, "clean-confirmation-names"), /Miniatures/);
    assert.match(await textOf(app, "clean-confirm"), /Désactiver le mode sûr et supprimer/);
    assert.deepEqual(present(FIXTURE.thumbnails), FIXTURE.thumbnails);
    await click(app, "clean-confirm");
    await waitForTestId(app, "clean-report", { timeoutMs: 20000 });
    assert.equal(await textOf(app, "clean-report-files"), "2");
    assert.equal(await textOf(app, "clean-report-size"), formatBytes(expected.byId.thumbnails.space_to_free));
    assert.deepEqual(present(FIXTURE.thumbnails), []);
    assert.deepEqual(present(FIXTURE.kept), FIXTURE.kept);
    assert.deepEqual(present(FIXTURE.chromium), FIXTURE.chromium);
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
    assert.deepEqual([...paths].sort(), [...FIXTURE.large].sort());
    assert.equal(await textOf(app, "large-file-size-0"), "150.00 MB");
    assert.equal(await textOf(app, "large-file-size-1"), "150.00 MB");

    const gone = paths.indexOf(FIXTURE.large[0]);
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
    assert.deepEqual(await listed(), [FIXTURE.large[1]]);
    assert.deepEqual(present(FIXTURE.large), [FIXTURE.large[1]]);
    await pause(300);
    await app.screenshot("large-files-after-delete");
  });

  test("the browser screen shows the command line's browsers and, once confirmed, cleans only them with one history entry", async () => {
    const expected = commandLineScan(env);
    assert.equal(expected.byId.chromium.files_count, 3);

    await click(app, "nav-browser");
    await click(app, "browser-scan");
    await waitForTestId(app, "browser-total-files", { timeoutMs: 20000 });
    assert.equal(await textOf(app, "browser-files-chromium"), "3 fichiers");
    assert.equal(await textOf(app, "browser-size-chromium"), formatBytes(expected.byId.chromium.space_to_free));
    // Only browsers are offered here: the thumbnails and any other cache stay on the Cleaner screen.
    const cards = await app.execute(
      `return [...document.querySelectorAll('[data-testid^="browser-card-"]')].map((card) => card.dataset.testid);`,
    );
    assert.ok(cards.includes("browser-card-chromium"), cards.join(", "));
    assert.ok(!cards.includes("browser-card-thumbnails"), cards.join(", "));
    await pause(600);
    await app.screenshot("browser-scan-results");

    await click(app, "browser-clean-all");
    await waitForTestId(app, "browser-confirmation");
    assert.match(await textOf(app, "browser-confirmation-names"), /Chromium/);
    await pause(400);
    await app.screenshot("browser-confirmation");
    await click(app, "browser-confirm");
    await waitForTestId(app, "browser-history-entry-0", { timeoutMs: 20000 });
    await waitForGone(app, "browser-confirmation");

    assert.deepEqual(present(FIXTURE.chromium), []);
    assert.deepEqual(present(FIXTURE.kept), FIXTURE.kept);
    assert.deepEqual(present(FIXTURE.large), [FIXTURE.large[1]]);
    assert.equal(await textOf(app, "browser-history-count"), "1");
    assert.equal(await textOf(app, "browser-history-entry-1"), null);
    assert.match(await textOf(app, "browser-history-entry-0"), /\b3 fichiers • /);
    // The screen scanned again after the clean: nothing left to clean.
    await app.waitFor(async () => (await textOf(app, "browser-total-files")) === "0 fichiers", {
      what: "the re-scan to show no browser files",
    });
    await pause(600);
    await app.screenshot("browser-cleaned");
  });
});
