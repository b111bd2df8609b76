// Helpers for end-to-end tests: start the real Brivantor window under WebDriver, call commands
// through the page bridge, wait for the page, save screenshots, restart on the same storage.

import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";

import { Session, startDriver } from "./webdriver.mjs";

const e2eFolder = resolve(dirname(fileURLToPath(import.meta.url)), "..");
export const artifactsFolder = join(e2eFolder, "artifacts");
export const binary = resolve(
  process.env.BRIVANTOR_BINARY ?? join(e2eFolder, "..", "build", "brivantor"),
);

// A fresh folder for one test's files; e2e/run points BRIVANTOR_E2E_TMP at its own scratch folder.
export function tempFolder(prefix = "brivantor-e2e-") {
  const root = process.env.BRIVANTOR_E2E_TMP ?? tmpdir();
  return mkdtempSync(join(root, prefix));
}

// Fresh HOME and XDG folders, so the program starts as on a new machine.
export function freshEnvironment() {
  const root = tempFolder();
  const folders = {
    HOME: join(root, "home"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_STATE_HOME: join(root, "state"),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true });
  // The window speaks the system's language at first start: these tests read its French texts
  // unless they ask for another locale.
  return { ...folders, LANG: "fr_FR.UTF-8", LC_ALL: "", LC_MESSAGES: "" };
}

export class App {
  constructor(env, driver, session) {
    this.env = env;
    this.driver = driver;
    this.session = session;
  }

  // Starts the program with `env` laid over this process's environment (DISPLAY and the like).
  // By default it gets a fresh HOME and fresh XDG folders.
  static async start(env = freshEnvironment()) {
    const fullEnv = { ...process.env, ...env };
    const driver = await startDriver({
      env: fullEnv,
      log: process.env.BRIVANTOR_E2E_VERBOSE ? (text) => process.stderr.write(text) : undefined,
    });
    try {
      const session = await Session.create(driver.base, { binary, args: ["--automation"] });
      await session.setTimeouts({ script: 30000 });
      const app = new App(env, driver, session);
      await app.waitForPage();
      return app;
    } catch (error) {
      await driver.stop();
      throw error;
    }
  }

  // Closes the window and starts the program again on the same HOME and page storage.
  async restart() {
    await this.close();
    return App.start(this.env);
  }

  async close() {
    try {
      await this.session.delete();
    } finally {
      await this.driver.stop();
    }
  }

  // Waits until the page has loaded and drawn something into its root element.
  async waitForPage(timeoutMs = 15000) {
    await this.waitFor(
      () =>
        this.session.execute(
          "const root = document.getElementById('root');" +
            "return document.readyState === 'complete' && !!root && root.childElementCount > 0;",
        ),
      { timeoutMs, what: "the page to load" },
    );
  }

  // Polls `check` until it returns a truthy value, and returns that value.
  async waitFor(check, { timeoutMs = 10000, what = "a condition" } = {}) {
    const deadline = Date.now() + timeoutMs;
    let lastError;
    while (Date.now() < deadline) {
      try {
        const value = await check();
        if (value) return value;
      } catch (error) {
        lastError = error;
      }
      await sleep(100);
    }
    throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ""}`);
  }

  // Waits until the page's visible text contains `text`.
  waitForText(text, options = {}) {
    return this.waitFor(
      () => this.session.execute("return document.body.innerText.includes(arguments[0]);", [text]),
      { what: `the text "${text}"`, ...options },
    );
  }

  // Calls a core command through the page bridge as the page does (the answer is the result's
  // JSON text). Resolves to
  // {ok: true, value} or {ok: false, error} with the core's error text.
  invoke(cmd, args = {}) {
    return this.session.executeAsync(
      `const [cmd, args, done] = arguments;
       window.webkit.messageHandlers.brivantor.postMessage({cmd, args}).then(
         (text) => done({ok: true, value: JSON.parse(text)}),
         (error) => done({ok: false, error: error instanceof Error ? error.message : String(error)}));`,
      [cmd, args],
    );
  }

  // Runs a script in the page (a function body; arguments in `arguments`).
  execute(script, args = []) {
    return this.session.execute(script, args);
  }

  // Saves what the window shows as e2e/artifacts/NAME.png and returns the file's path.
  async screenshot(name) {
    // Let the page paint what it has just drawn into the DOM.
    await this.session.executeAsync(
      "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));",
    );
    mkdirSync(artifactsFolder, { recursive: true });
    const file = join(artifactsFolder, `${name}.png`);
    writeFileSync(file, await this.session.screenshot());
    return file;
  }
}
