// The real program under WebDriver: its window, its page and the bridge to the core.

import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { App, freshEnvironment } from "../lib/app.mjs";
import { recordOutsideLinks } from "../lib/outside_links.mjs";

describe("the window", () => {
  let app;
  before(async () => {
    app = await App.start();
  });
  after(async () => {
    await app?.close();
  });

  test("opens at 1200 x 800 on the compiled-in page", async () => {
    assert.equal(await app.session.title(), "Brivantor");
    assert.equal(await app.session.url(), "app://localhost/index.html");
    const { width, height } = await app.session.windowRect();
    assert.deepEqual({ width, height }, { width: 1200, height: 800 });
    await app.screenshot("window-opened");
  });

  test("answers commands through the page bridge", async () => {
    assert.deepEqual(await app.invoke("get_home_dir_cmd"), { ok: true, value: app.env.HOME });
    assert.deepEqual(await app.invoke("nope_cmd"), {
      ok: false,
      error: "command nope_cmd not found",
    });
    // Arguments reach the core's decoder as sent.
    assert.deepEqual(await app.invoke("get_home_dir_cmd", null), {
      ok: true,
      value: app.env.HOME,
    });
  });

  test("refuses messages that are not calls", async () => {
    for (const message of ["get_home_dir_cmd", 42, null, { args: {} }, { cmd: 7 }]) {
      const answer = await app.session.executeAsync(
        `const [message, done] = arguments;
         window.webkit.messageHandlers.brivantor.postMessage(message).then(
           (value) => done({ok: true, value}), (error) => done({ok: false, error: error.message}));`,
        [message],
      );
      assert.deepEqual(
        answer,
        { ok: false, error: 'a call is an object {cmd: "command name", args: {...}}' },
        JSON.stringify(message),
      );
    }
  });

  test("serves only the page's own files, each with the content policy", async () => {
    const responses = await app.session.executeAsync(
      `const done = arguments[0];
       Promise.all(["/", "/index.html", "/icon.png", "/missing.js", "/../index.html"].map(async (path) => {
         const response = await fetch(path);
         return [path, response.status, response.headers.get("content-type"),
                 response.headers.get("content-security-policy")];
       })).then(done, (error) => done(String(error)));`,
    );
    const policy =
      "default-src 'self' app:; script-src 'self' app:; style-src 'self' 'unsafe-inline' app:; " +
      "img-src 'self' data: app:; connect-src 'self' app:; object-src 'none'; base-uri 'none'; " +
      "frame-ancestors 'none'";
    assert.deepEqual(responses, [
      ["/", 200, "text/html", policy],
      ["/index.html", 200, "text/html", policy],
      ["/icon.png", 200, "image/png", policy],
      ["/missing.js", 404, "text/plain", policy],
      ["/../index.html", 200, "text/html", policy], // the URL parser resolves it to /index.html
    ]);
    const scripts = await app.execute(
      `return [...document.querySelectorAll("script[src], link[rel=stylesheet]")]
         .map((element) => element.src || element.href);`,
    );
    assert.ok(scripts.length >= 2 && scripts.every((url) => url.startsWith("app://localhost/")));
  });

  test("stays on the page: navigation and new windows outside it are refused", async () => {
    await app.execute("location.href = 'https://example.com/';");
    assert.equal(await app.execute("return window.open('https://example.com/');"), null);
    // A refused navigation leaves no trace, so give it the time a load would take.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await app.session.url(), "app://localhost/index.html");
    assert.equal(await app.session.title(), "Brivantor");
  });

  test("cannot be made smaller than 800 x 600", async () => {
    await app.session.setWindowRect({ width: 500, height: 400 });
    const small = await app.session.windowRect();
    assert.deepEqual([small.width, small.height], [800, 600]);
    await app.session.setWindowRect({ width: 1000, height: 700 });
    const larger = await app.session.windowRect();
    assert.deepEqual([larger.width, larger.height], [1000, 700]);
  });
});

test("links the user clicks open outside the window; scripts cannot open anything", async () => {
  const env = freshEnvironment();
  const openedLinks = recordOutsideLinks(env);
  const app = await App.start(env);
  try {
    await app.execute(
      `location.href = "https://example.com/scripted";
       window.open("https://example.com/scripted-window");
       for (const [id, target] of [["same-window", ""], ["new-window", "_blank"], ["file", ""]]) {
         const link = document.createElement("a");
         link.id = id;
         link.href = id === "file" ? "file:///etc/passwd" : "https://example.com/" + id;
         link.target = target;
         link.textContent = id;
         document.body.prepend(link);
       }`,
    );
    for (const id of ["same-window", "new-window", "file"]) {
      const link = await app.session.findElement(`#${id}`);
      await app.session.command("POST", `/element/${link}/click`, {});
    }
    await app.waitFor(() => openedLinks().length >= 2, { what: "the clicked links to open" });
    // Give a wrongly opened address the time to show up as well.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.deepEqual(openedLinks(), [
      "https://example.com/same-window",
      "https://example.com/new-window",
    ]);
    assert.equal(await app.session.url(), "app://localhost/index.html");
  } finally {
    await app.close();
  }
});

test("page storage survives a restart and stays apart from another user's", async () => {
  const env = freshEnvironment();
  let app = await App.start(env);
  try {
    assert.equal(await app.execute("return localStorage.getItem('appLanguage');"), null);
    await app.execute("localStorage.setItem('appLanguage', 'en');");
    app = await app.restart();
    assert.equal(await app.execute("return localStorage.getItem('appLanguage');"), "en");
  } finally {
    await app.close();
  }
  // Kept where the XDG data home says, under the program's own name.
  const stored = readdirSync(join(env.XDG_DATA_HOME, "brivantor"), { recursive: true });
  assert.ok(stored.some((name) => /localstorage/i.test(name)), stored.join(", "));
  const other = await App.start();
  try {
    assert.equal(await other.execute("return localStorage.getItem('appLanguage');"), null);
  } finally {
    await other.close();
  }
});
