// Start of the window to the dashboard's figures, beside analyze_disk_cmd from the command line on
// the same home and beside a bare web view (the floor: a GTK window showing a one-line page, no
// driver, nothing of ours), alternating run by run. Run through bench/startup.sh (it brings the
// display and names the bare web view in BRIVANTOR_BARE_WEB_VIEW).
//   node bench/startup.mjs HOME RUNS

import { execFileSync, spawnSync } from "node:child_process";
import { performance } from "node:perf_hooks";
import { setTimeout as sleep } from "node:timers/promises";

import { binary, freshEnvironment } from "../e2e/lib/app.mjs";
import { Session, startDriver } from "../e2e/lib/webdriver.mjs";

const [home, runsText = "5"] = process.argv.slice(2);
if (!home) {
  console.error("usage: node bench/startup.mjs HOME [RUNS]");
  process.exit(2);
}
const runs = Number(runsText);
const FIGURES = '[data-testid="large-files-value"]';

// Epoch milliseconds at which the figures entered the page, at which the page next drew a frame
// (they are shown), and the page's load phases as far as they had come by then. Watching from
// inside the page leaves its thread alone until then, which a tight WebDriver poll would not.
// The watch goes in as soon as the app's document exists: the page can draw its figures before
// its load has ended.
const WATCH_FIGURES = `
  const [selector, done] = arguments;
  const now = () => performance.timeOrigin + performance.now();
  const phases = () => {
    const navigation = performance.getEntriesByType("navigation")[0];
    // A phase not reached yet reads 0 and is left out.
    const at = (mark) =>
      navigation && navigation[mark] > 0 ? performance.timeOrigin + navigation[mark] : null;
    // The web process asks for the page, has its files, has run its script, has loaded it.
    return {
      requested: performance.timeOrigin,
      received: at("responseEnd"),
      scripted: at("domContentLoadedEventEnd"),
      loaded: at("loadEventEnd"),
    };
  };
  const report = (late) => {
    const inserted = now();
    const reached = phases();
    requestAnimationFrame(() => done({ shown: now(), inserted, ...reached, late }));
  };
  if (document.querySelector(selector)) {
    report(true);
  } else {
    const observer = new MutationObserver(() => {
      if (!document.querySelector(selector)) return;
      observer.disconnect();
      report(false);
    });
    observer.observe(document, { childList: true, subtree: true });
  }`;

async function onAppPage(session) {
  for (;;) {
    const ready = await session.execute("return location.href.startsWith('app://');");
    if (ready) return;
    await sleep(5);
  }
}

// One start of the program on empty page storage. The driver is up before the clock starts, so
// the figure is the program's start, its page load and its first analyze_disk_cmd.
async function windowRun() {
  const env = { ...process.env, ...freshEnvironment(), HOME: home };
  const driver = await startDriver({ env });
  try {
    const start = Date.now();
    const session = await Session.create(driver.base, { binary, args: ["--automation"] });
    await session.setTimeouts({ script: 60000 });
    await onAppPage(session);
    const seen = await session.executeAsync(WATCH_FIGURES, [FIGURES]);
    const count = Number(
      await session.execute("return document.querySelector(arguments[0]).innerText;", [FIGURES]),
    );
    const since = (at) => (at === null ? null : at - start);
    await session.delete();
    return {
      ms: seen.shown - start,
      insertedMs: seen.inserted - start,
      loadedMs: since(seen.loaded),
      requestedMs: since(seen.requested),
      receivedMs: since(seen.received),
      scriptedMs: since(seen.scripted),
      late: seen.late,
      count,
    };
  } finally {
    await driver.stop();
    // Let the web view's helper processes finish exiting before the next side runs.
    await sleep(1000);
  }
}

// The bare web view prints the epoch milliseconds of its shown frame.
async function bareWebViewRun() {
  const start = Date.now();
  const result = spawnSync(process.env.BRIVANTOR_BARE_WEB_VIEW, [], { encoding: "utf8" });
  await sleep(1000);
  if (result.status !== 0) throw new Error(`the bare web view failed: ${result.stderr}`);
  return { ms: Number(result.stdout.trim()) - start };
}

async function commandLineRun() {
  const env = { ...process.env, HOME: home };
  const start = performance.now();
  const result = spawnSync(binary, ["call", "analyze_disk_cmd"], { env, encoding: "utf8" });
  const ms = performance.now() - start;
  await sleep(1000);
  if (result.status !== 0) throw new Error(`analyze_disk_cmd failed: ${result.stdout}`);
  return { ms, count: JSON.parse(result.stdout).large_files_count };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const format = (ms) => `${ms.toFixed(0)} ms`;

const entries = Number(execFileSync("sh", ["-c", 'find "$1" -mindepth 1 | wc -l', "-", home]));
// Warm the file cache and the program's own files for both sides alike.
await commandLineRun();
await windowRun();
await bareWebViewRun();

const window = [];
const commandLine = [];
const bareWebView = [];
for (let run = 0; run < runs; run++) {
  window.push(await windowRun());
  commandLine.push(await commandLineRun());
  bareWebView.push(await bareWebViewRun());
}
const counts = new Set([...window, ...commandLine].map((run) => run.count));
if (counts.size !== 1) throw new Error(`the two sides counted differently: ${[...counts]}`);
// A run whose figures were already there when the watch began can only say "by then".
const late = window.filter((run) => run.late).length;

const windowMs = median(window.map((run) => run.ms));
const insertedMs = median(window.map((run) => run.insertedMs));
const commandLineMs = median(commandLine.map((run) => run.ms));
const bareWebViewMs = median(bareWebView.map((run) => run.ms));
// A phase counts in the runs that had reached it when the figures came in.
const phase = (key) => {
  const reached = window.map((run) => run[key]).filter((ms) => ms !== null);
  if (reached.length === 0) return "after the figures";
  const by = reached.length < runs ? ` (${reached.length} of ${runs} runs before the figures)` : "";
  return format(median(reached)) + by;
};
console.log(
  `home: ${entries} entries, ${[...counts][0]} large files; median of ${runs} runs per side`,
);
console.log(
  `  window, start to dashboard figures  ${format(windowMs)}` +
    `   (figures in the page at ${format(insertedMs)}, page loaded at ${phase("loadedMs")};` +
    ` all runs: ${window.map((run) => format(run.ms)).join(", ")})`,
);
console.log(
  `    medians: page requested at ${phase("requestedMs")}, its files in at ${phase("receivedMs")},` +
    ` its script run by ${phase("scriptedMs")}`,
);
console.log(`  analyze_disk_cmd, command line       ${format(commandLineMs)}`);
console.log(`  ratio window / command line          ${(windowMs / commandLineMs).toFixed(2)}`);
console.log(
  `  bare web view, start to shown frame  ${format(bareWebViewMs)}` +
    `   (a one-line page, no driver; all runs: ${bareWebView.map((run) => format(run.ms)).join(", ")})`,
);
console.log(`  ratio window / bare web view         ${(windowMs / bareWebViewMs).toFixed(2)}`);
if (late)
  console.log(`  (${late} window runs had their figures before the watch began: upper bounds)`);
console.log(`  goal: figures within 700 ms: ${windowMs < 700 ? "met" : "NOT met"}`);
