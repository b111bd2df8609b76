// The page's start, its dashboard on a fixture home, and the settings that change its language and
// look, in the real window. One program for the whole flow: it is the same user going through it.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  closeSync,
  ftruncateSync,
  mkdirSync,
  openSync,
  readFileSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { App, binary, freshEnvironment, tempFolder } from "../lib/app.mjs";
import { brightnessSpread, decodePng } from "../lib/png.mjs";
import {
  byTestId,
  choose,
  click,
  colorOf,
  sameColor,
  storedItem,
  styleOf,
  textOf,
  waitForTestId,
} from "../lib/page.mjs";

const MB = 1_000_000;

// Sparse files: the size is what counts, not the blocks.
function sparseFile(path, size) {
  mkdirSync(dirname(path), { recursive: true });
  const fd = openSync(path, "w");
  ftruncateSync(fd, size);
  closeSync(fd);
}

// Two large files the home walk must count, and the near misses it must not.
function buildHome(home) {
  sparseFile(join(home, "Videos", "holiday.mkv"), 150 * MB);
  sparseFile(join(home, "a", "b", "c", "depth4.iso"), 200 * MB); // depth 4: counted
  sparseFile(join(home, "a", "b", "c", "d", "depth5.iso"), 200 * MB); // depth 5: not counted
  sparseFile(join(home, "exactly-threshold.bin"), 100 * MB); // not above the threshold
  writeFileSync(join(home, "notes.txt"), "small");
  const outside = tempFolder("brivantor-e2e-outside-");
  sparseFile(join(outside, "linked.iso"), 300 * MB);
  symlinkSync(join(outside, "linked.iso"), join(home, "link-to-big.iso")); // links are not followed
  symlinkSync(outside, join(home, "link-to-folder"));
}

// The command line's answer for the same home: the figure the window must show.
function commandLineStats(env) {
  const out = execFileSync(binary, ["call", "analyze_disk_cmd"], {
    env: { ...process.env, ...env },
    stdio: ["ignore", "pipe", "ignore"],
  });
  return JSON.parse(out);
}

function formatBytes(bytes) {
  const units = ["B", "KB", "MB", "GB", "TB"];
  if (!bytes) return "0 B";
  const k = Math.min(units.length - 1, Math.floor(Math.log(bytes) / Math.log(1024)));
  return `${Math.round((bytes / 1024 ** k) * 100) / 100} ${units[k]}`;
}

const isDark = (app) =>
  app.execute(
    `return [document.documentElement.classList.contains("dark"),
             document.querySelector(arguments[0]).classList.contains("dark")];`,
    [byTestId("frame")],
  );

const SLATE_50 = [248, 250, 252];
const SLATE_900 = [15, 23, 42];
const DARK_PAGE = [2, 6, 23];
const WHITE = [255, 255, 255];

async function assertColor(app, css, property, expected) {
  const actual = await colorOf(app, css, property);
  assert.ok(sameColor(actual, expected), `${css} ${property}: ${actual} vs ${expected}`);
}

async function waitForDashboardFigures(app) {
  await waitForTestId(app, "large-files-value", { timeoutMs: 20000 });
}

// The frame's measurements that the look depends on, read from the rendered page.
async function checkFrameLayout(app) {
  const sidebar = await app.execute(
    "return document.querySelector('aside').getBoundingClientRect().width;",
  );
  assert.equal(sidebar, 16 * 16, "sidebar 16 rem wide");
  const current = await styleOf(app, '[aria-current="page"]', ["background-image"]);
  assert.match(
    current["background-image"],
    /linear-gradient/,
    "current section drawn in a gradient",
  );
  const logo = await app.execute(
    "const img = document.querySelector('aside img'); return [img.getAttribute('src'), img.getBoundingClientRect().width, img.naturalWidth > 0];",
  );
  assert.deepEqual(logo, ["/icon.png", 64, true]);
}

// The drop-down lists are native controls: their computed colours say nothing about what is
// painted, so read the pixels of the chosen option's text in the screenshot.
async function assertListsReadable(app, screenshotFile) {
  const image = decodePng(readFileSync(screenshotFile));
  for (const testId of ["settings-theme", "settings-language"]) {
    const box = await app.execute(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect();
       return { x: Math.round(r.x + 8), y: Math.round(r.y + 6),
                width: Math.round(r.width * 0.6), height: Math.round(r.height - 12) };`,
      [byTestId(testId)],
    );
    assert.ok(brightnessSpread(image, box) > 100, `${testId}: its chosen option cannot be read`);
  }
}

describe("dashboard and settings", () => {
  const env = freshEnvironment();
  let app;
  let expected;

  before(async () => {
    buildHome(env.HOME);
    expected = commandLineStats(env);
    // The fixture only proves something when the command line counts exactly the two.
    assert.equal(expected.large_files_count, 2);
    assert.equal(expected.large_files_size, 350 * MB);
    app = await App.start(env);
  });
  after(async () => {
    await app?.close();
  });

  test("with empty page storage it opens dark, in French, on the dashboard", async () => {
    assert.equal(await storedItem(app, "appSettings"), null);
    assert.equal(await storedItem(app, "appLanguage"), null);
    assert.deepEqual(await isDark(app), [true, true]);
    await assertColor(app, "body", "background-color", DARK_PAGE);
    assert.equal(await textOf(app, "header-title"), "Dashboard");
    assert.equal(
      await app.execute(
        "return document.querySelector(arguments[0]).getAttribute('aria-current');",
        [byTestId("nav-dashboard")],
      ),
      "page",
    );
    await app.waitForText("Aperçu Système");
    for (const text of [
      "Tableau de Bord",
      "Nettoyeur",
      "Paramètres",
      "Optimiseur Système",
      "Actions Rapides",
    ]) {
      await app.waitForText(text);
    }
  });

  test("the dashboard shows the fixture home's figures, as the command line counts them", async () => {
    await waitForDashboardFigures(app);
    assert.equal(await textOf(app, "large-files-value"), String(expected.large_files_count));
    assert.equal(
      await textOf(app, "large-files-caption"),
      `${formatBytes(expected.large_files_size)} total`,
    );
    // Volume figures move with the machine; the page shows what the core answers right then.
    const percent = Number((await textOf(app, "disk-usage-value")).replace("%", ""));
    assert.ok(
      Math.abs(percent - expected.percentage_used) < 1,
      `${percent} vs ${expected.percentage_used}`,
    );
    assert.equal(await textOf(app, "system-status-value"), "Sain");
    assert.equal(await textOf(app, "free-space-caption"), "Disponible sur votre système");
    await checkFrameLayout(app);
    const card = await styleOf(app, byTestId("free-space"), ["border-radius"]);
    assert.equal(card["border-radius"], "12px");
    await assertColor(app, byTestId("free-space"), "background-color", SLATE_900);
    const status = await styleOf(app, byTestId("system-status"), ["background-image"]);
    assert.match(status["background-image"], /linear-gradient/);
    // Let the cards finish rising before the picture.
    await new Promise((resolve) => setTimeout(resolve, 800));
    await app.screenshot("dashboard-dark");
  });

  test("the settings screen, dark", async () => {
    await click(app, "nav-settings");
    await app.waitForText("Paramètres Généraux");
    assert.equal(await textOf(app, "header-title"), "Settings");
    assert.equal(
      await app.execute("return document.querySelector(arguments[0]).value;", [
        byTestId("settings-theme"),
      ]),
      "dark",
    );
    await checkFrameLayout(app);
    await new Promise((resolve) => setTimeout(resolve, 800));
    await assertListsReadable(app, await app.screenshot("settings-dark"));
  });

  test("English reloads the page in English, back on the settings, the dashboard too", async () => {
    await app.execute("window.__beforeReload = true;");
    await choose(app, "settings-language", "en");
    await app.waitFor(() => app.execute("return window.__beforeReload !== true;"), {
      what: "the page to reload",
    });
    await app.waitForPage();
    // The person comes back where they chose the language, not to the dashboard.
    await app.waitForText("General Settings");
    assert.equal(await textOf(app, "header-title"), "Settings");
    assert.equal(
      await app.execute("return document.querySelector(arguments[0]).value;", [
        byTestId("settings-language"),
      ]),
      "en",
    );
    assert.equal(await storedItem(app, "appLanguage"), "en");
    assert.equal(JSON.parse(await storedItem(app, "appSettings")).language, "en");
    assert.equal(await app.execute("return document.documentElement.lang;"), "en");

    await click(app, "nav-dashboard");
    await app.waitForText("System Overview");
    for (const text of ["Dashboard", "Cleaner", "Settings", "System Optimizer", "Quick Actions"]) {
      await app.waitForText(text);
    }
    await waitForDashboardFigures(app);
    assert.equal(await textOf(app, "large-files-value"), String(expected.large_files_count));
    assert.equal(await textOf(app, "system-status-value"), "Healthy");
    assert.deepEqual(await isDark(app), [true, true]);
    await click(app, "nav-settings");
    await app.waitForText("General Settings");
  });

  test('"Clair" gives the light look at once', async () => {
    await choose(app, "settings-theme", "light");
    await app.waitFor(async () => (await isDark(app)).every((dark) => !dark), {
      what: "the light look",
    });
    assert.equal(JSON.parse(await storedItem(app, "appSettings")).theme, "light");
    await assertColor(app, "body", "background-color", SLATE_50);
    await assertColor(app, "section.card", "background-color", WHITE);
    await checkFrameLayout(app);
    await new Promise((resolve) => setTimeout(resolve, 500));
    await assertListsReadable(app, await app.screenshot("settings-light"));
    await click(app, "nav-dashboard");
    await waitForDashboardFigures(app);
    await new Promise((resolve) => setTimeout(resolve, 800));
    await app.screenshot("dashboard-light");
  });

  test("English and the light look survive a restart of the program", async () => {
    app = await app.restart();
    await app.waitForText("System Overview");
    assert.deepEqual(await isDark(app), [false, false]);
    await waitForDashboardFigures(app);
    assert.equal(await textOf(app, "large-files-value"), String(expected.large_files_count));
    assert.equal(
      await textOf(app, "large-files-caption"),
      `${formatBytes(expected.large_files_size)} total`,
    );
  });
});
