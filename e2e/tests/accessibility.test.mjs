// What a keyboard and screen-reader user meets in the real window: axe-core on every screen and
// dialog, in both looks, no text below 12 px, and the first start in the system's language.

import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { App, freshEnvironment } from "../lib/app.mjs";
import { byTestId, choose, click, waitForTestId } from "../lib/page.mjs";

const require = createRequire(join(dirname(new URL(import.meta.url).pathname), "../../ui/package.json"));
const AXE = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

const SECTIONS = [
  "dashboard",
  "malware",
  "cleaner",
  "browser",
  "diskmap",
  "duplicates",
  "optimizer",
  "history",
  "settings",
  "help",
];

// A home with something in every list: cache, temp and log files, a large file, a test virus.
function buildHome(env) {
  const put = (path, text) => {
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, text);
  };
  put(join(env.TEMP, "setup.tmp"), "x".repeat(2000));
  put(join(env.LOCALAPPDATA, "Logs/app.log"), "log");
  put(join(env.LOCALAPPDATA, "Google/Chrome/User Data/Default/Cache/data_0"), "c".repeat(5000));
  put(join(env.APPDATA, "Editor/cache/blob.bin"), "b".repeat(3000));
  // A Chromium profile as the browser leaves it, so the browser screen has a browser to show.
  put(join(env.XDG_CONFIG_HOME, "chromium/Local State"), '{"profile":{"info_cache":{"Default":{}}}}');
  // A profile counts once its folder is there, as a browser that has run leaves it.
  put(join(env.XDG_CONFIG_HOME, "chromium/Default/Preferences"), "{}");
  put(join(env.XDG_CACHE_HOME, "chromium/Default/Cache/Cache_Data/data_0"), "c".repeat(5000));
  put(join(env.HOME, "Documents/report.txt"), "report");
}

async function injectAxe(app) {
  const ready = await app.execute("return typeof window.axe === 'object';");
  if (!ready) await app.execute(`${AXE}\nreturn typeof window.axe;`);
}

// Serious and critical violations of the page as it stands, with a few of their nodes.
async function violations(app) {
  await injectAxe(app);
  const text = await app.session.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.axe
       .run(document, { resultTypes: ['violations'] })
       .then((result) => done(JSON.stringify(result.passes.length === 0
         ? [{ id: 'axe-checked-nothing', where: [] }]
         : result.violations
           .filter((v) => v.impact === 'serious' || v.impact === 'critical')
           .map((v) => ({ id: v.id, nodes: v.nodes.length, where: v.nodes.slice(0, 3).map((n) => n.target.join(' ')) })))))
       .catch((error) => done(JSON.stringify([{ id: 'axe-failed', where: [String(error)] }])));`,
  );
  return JSON.parse(text);
}

// Elements whose own text is drawn below 12 px.
function smallTexts(app) {
  return app.execute(`
    const small = [];
    for (const element of document.querySelectorAll('body *')) {
      const own = [...element.childNodes].some((node) => node.nodeType === 3 && node.textContent.trim());
      if (!own) continue;
      const size = parseFloat(getComputedStyle(element).fontSize);
      if (size < 12) small.push(element.tagName + ' ' + size + 'px: ' + element.textContent.trim().slice(0, 40));
    }
    return small;`);
}

// Waits until nothing is still fading in: colours are only judged at their final opacity.
async function settle(app, ms = 500) {
  await new Promise((resolve) => setTimeout(resolve, ms));
  await app.waitFor(
    () =>
      app.execute(
        "return ![...document.querySelectorAll('[style*=opacity]')].some((e) => parseFloat(getComputedStyle(e).opacity) < 1);",
      ),
    { what: "the screen to finish fading in", timeoutMs: 15000 },
  );
}

async function check(app, where, found) {
  await settle(app);
  const seen = await violations(app);
  const small = await smallTexts(app);
  // One line per screen state, so a run shows where axe-core looked and what it found.
  console.log(`axe-core ${where}: ${seen.length} serious or critical, ${small.length} texts below 12 px`);
  if (seen.length > 0) found.push({ where, violations: seen });
  if (small.length > 0) found.push({ where, small });
}

describe("accessibility in the window", () => {
  let app;
  let env;
  before(async () => {
    env = freshEnvironment();
    env = {
      ...env,
      LANG: "en_US.UTF-8",
      TEMP: join(env.HOME, "AppData/Local/Temp"),
      APPDATA: join(env.HOME, "AppData/Roaming"),
      LOCALAPPDATA: join(env.HOME, "AppData/Local"),
    };
    buildHome(env);
    app = await App.start(env);
  });
  after(async () => {
    await app?.close();
  });

  test("the first start speaks the system's language, and the document says which", async () => {
    assert.equal(await app.execute("return document.documentElement.lang;"), "en");
    assert.equal(
      await app.execute(`return document.querySelector('${byTestId("nav-help")}').innerText.trim();`),
      "Help",
    );
  });

  test("no serious or critical violation and no text below 12 px, on every screen and dialog, in both looks", async () => {
    const found = [];
    for (const look of ["dark", "light"]) {
      if (look === "light") {
        await click(app, "nav-settings");
        await choose(app, "settings-theme", "light");
        await settle(app, 300);
      }
      for (const section of SECTIONS) {
        await click(app, `nav-${section}`);
        await check(app, `${look} ${section}`, found);
      }
      await click(app, "nav-cleaner");
      await click(app, "cleaner-scan");
      await waitForTestId(app, "cleaner-totals", { timeoutMs: 20000 });
      await check(app, `${look} cleaner results`, found);
      await click(app, "application-details-chromium");
      await check(app, `${look} cleaner details`, found);
      await click(app, "details-close");
      await click(app, "clean-all");
      await check(app, `${look} cleaning question`, found);
      await click(app, "clean-cancel");

      await click(app, "nav-browser");
      await click(app, "browser-scan");
      await waitForTestId(app, "browser-clean-all", { timeoutMs: 20000 });
      await check(app, `${look} browser results`, found);
      await click(app, "browser-clean-all");
      await check(app, `${look} browser question`, found);
      await click(app, "browser-cancel");

      await click(app, "nav-diskmap");
      await click(app, "diskmap-scan");
      await waitForTestId(app, "diskmap-treemap", { timeoutMs: 20000 });
      await check(app, `${look} disk map`, found);

      await click(app, "nav-malware");
      await click(app, "malware-tab-quarantine");
      await waitForTestId(app, "quarantine-empty", { timeoutMs: 20000 });
      await check(app, `${look} quarantine`, found);

      await click(app, "nav-optimizer");
      await waitForTestId(app, "optimizer-hog-kill-0", { timeoutMs: 20000 }).catch(() => {});
      if (await app.execute(`return !!document.querySelector('${byTestId("optimizer-hog-kill-0")}');`)) {
        await click(app, "optimizer-hog-kill-0");
        await check(app, `${look} kill question`, found);
        await click(app, "optimizer-kill-cancel");
      }
    }
    assert.deepEqual(found, []);
  });

  test("a dialog names itself, takes the focus on its safe choice and gives it back on Escape", async () => {
    await click(app, "nav-browser");
    await click(app, "browser-scan");
    await waitForTestId(app, "browser-clean-all", { timeoutMs: 20000 });
    await click(app, "browser-clean-all");
    await waitForTestId(app, "browser-confirmation");
    const focused = await app.execute("return document.activeElement?.dataset.testid;");
    assert.equal(focused, "browser-cancel");
    const name = await app.execute(
      "const d = document.querySelector('[role=dialog]'); return document.getElementById(d.getAttribute('aria-labelledby'))?.innerText;",
    );
    assert.equal(name, "Warning");
    await app.session.command("POST", "/actions", {
      actions: [
        {
          type: "key",
          id: "keyboard",
          actions: [
            { type: "keyDown", value: "\uE00C" },
            { type: "keyUp", value: "\uE00C" },
          ],
        },
      ],
    });
    await app.waitFor(() => app.execute("return !document.querySelector('[role=dialog]');"), {
      what: "Escape to close the dialog",
    });
    assert.equal(await app.execute("return document.activeElement?.dataset.testid;"), "browser-clean-all");
  });
});
