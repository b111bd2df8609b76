// A small client for the W3C WebDriver HTTP protocol, enough to drive the Brivantor window
// through WebKitWebDriver. Each session runs its own driver process so that it can start the
// program with its own environment (HOME, XDG folders).

import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { setTimeout as sleep } from "node:timers/promises";

const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

export class WebDriverError extends Error {
  constructor(method, path, status, value) {
    super(`${method} ${path} -> ${status} ${value?.error ?? ""}: ${value?.message ?? ""}`);
    this.error = value?.error;
  }
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
    // Nothing the tests ask takes long; a program that never answers fails the test instead.
    signal: AbortSignal.timeout(60000),
  });
  const text = await response.text();
  const value = text ? JSON.parse(text).value : null;
  if (!response.ok) throw new WebDriverError(method, path, response.status, value);
  return value;
}

// Starts WebKitWebDriver with `env` and waits until it accepts sessions.
export async function startDriver({ env, log = () => {} }) {
  const port = await freePort();
  const child = spawn("WebKitWebDriver", [`--port=${port}`], {
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  child.stdout.on("data", (chunk) => log(String(chunk)));
  child.stderr.on("data", (chunk) => log(String(chunk)));
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; attempt < 100; attempt++) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
    try {
      const status = await request(base, "GET", "/status");
      if (status?.ready) break;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  return {
    base,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        await Promise.race([exited, sleep(5000)]);
        if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
      }
    },
  };
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // `browserOptions`: {binary, args} for webkitgtk:browserOptions.
  static async create(base, browserOptions) {
    const value = await request(base, "POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": browserOptions } },
    });
    return new Session(base, value.sessionId);
  }

  command(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  // Runs `script` (a function body; its arguments are in `arguments`) and returns its result.
  execute(script, args = []) {
    return this.command("POST", "/execute/sync", { script, args });
  }

  // Like execute, with a callback as the last argument that the script calls with its result.
  executeAsync(script, args = []) {
    return this.command("POST", "/execute/async", { script, args });
  }

  setTimeouts(timeouts) {
    return this.command("POST", "/timeouts", timeouts);
  }

  title() {
    return this.command("GET", "/title");
  }

  url() {
    return this.command("GET", "/url");
  }

  windowRect() {
    return this.command("GET", "/window/rect");
  }

  setWindowRect(rect) {
    return this.command("POST", "/window/rect", rect);
  }

  async findElement(css) {
    const value = await this.command("POST", "/element", { using: "css selector", value: css });
    return value[ELEMENT_KEY];
  }

  elementText(element) {
    return this.command("GET", `/element/${element}/text`);
  }

  // The page as a PNG image.
  async screenshot() {
    return Buffer.from(await this.command("GET", "/screenshot"), "base64");
  }

  async delete() {
    await request(this.base, "DELETE", `/session/${this.id}`);
  }
}
