// One window per user: a second start brings the open window to the front and ends at once.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { test } from "node:test";

import { binary, freshEnvironment } from "../lib/app.mjs";

function run(env, args = []) {
  const child = spawn(binary, args, { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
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
    // The dashboard's commands ran; their trace stays out of the terminal.
    assert.doesNotMatch(first.output(), TRACE);
  } finally {
    first.child.kill("SIGTERM");
    await within(first.ended, 5000);
  }
});

// The trace lines of the commands, opened by a symbol ("✓ Disk info ...", "📊 Getting ...").
const TRACE = /[✓📊📋🔍]|Disk info/u;

async function traceWithin(args, ms) {
  const window = run(freshEnvironment(), args);
  try {
    const started = Date.now();
    while (!TRACE.test(window.output()) && Date.now() - started < ms) {
      assert.equal(await within(window.ended, 250), "still running", window.output());
    }
    return { output: window.output(), ms: Date.now() - started };
  } finally {
    window.child.kill("SIGTERM");
    await within(window.ended, 5000);
  }
}

test("the window writes its trace to the terminal only when asked with --verbose", async () => {
  const verbose = await traceWithin(["--verbose"], 60000);
  assert.match(verbose.output, TRACE);
  // Without it, as long again and more: failures only.
  const quiet = await traceWithin([], verbose.ms + 5000);
  assert.doesNotMatch(quiet.output, TRACE);
});
