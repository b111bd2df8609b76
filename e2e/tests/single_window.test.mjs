// One window per user: a second start brings the open window to the front and ends at once.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { test } from "node:test";

import { binary, freshEnvironment } from "../lib/app.mjs";

function run(env) {
  const child = spawn(binary, [], { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const ended = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  return { child, ended, output: () => output };
}

const within = (promise, ms) =>
  Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve("still running"), ms))]);

test("a second start leaves the first window alone and ends", async () => {
  const env = freshEnvironment();
  const first = run(env);
  try {
    // The first window claims its name on the session bus while it opens.
    assert.equal(await within(first.ended, 4000), "still running", first.output());
    const second = run(env);
    assert.equal(await within(second.ended, 15000), 0, second.output());
    assert.match(second.output(), /already open/);
    assert.equal(await within(first.ended, 500), "still running", "the first window stays open");
  } finally {
    first.child.kill("SIGTERM");
    await within(first.ended, 5000);
  }
});
