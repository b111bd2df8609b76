// Start of the window to the first frame that shows the dashboard's figures, beside
// analyze_disk_cmd from the command line on the same home and beside a bare web view (the floor: a
// GTK window showing a one-line page, nothing of ours), alternating run by run. Neither window is
// driven: each reports its own first frame and quits (the window through BRIVANTOR_FIRST_FRAME,
// the bare web view on its own), and both are timed alike, from just before the process is
// started to the wall-clock time of that frame. Run through bench/startup.sh (it brings the
// display and names the bare web view in BRIVANTOR_BARE_WEB_VIEW).
//   node bench/startup.mjs HOME RUNS

import { execFileSync, spawnSync } from "node:child_process";
import { performance } from "node:perf_hooks";
import { setTimeout as sleep } from "node:timers/promises";

import { binary, freshEnvironment } from "../e2e/lib/app.mjs";

const [home, runsText = "7"] = process.argv.slice(2);
if (!home) {
  console.error("usage: node bench/startup.mjs HOME [RUNS]");
  process.exit(2);
}
const runs = Number(runsText);
const TIMEOUT_MS = 60000;
// Helper processes of the web view finish exiting before the next side runs.
const SETTLE_MS = 1000;
const FIRST_FRAME = /first frame with the dashboard's figures: (\d+) ms after process start \(epoch ([\d.]+) ms\)/;

// One start of the program on fresh page storage: its start, its page load, its first
// analyze_disk_cmd and the frame that draws the answer.
async function windowRun() {
  const env = {
    ...process.env,
    ...freshEnvironment(),
    HOME: home,
    BRIVANTOR_FIRST_FRAME: "stderr",
    BRIVANTOR_FIRST_FRAME_QUIT: "1",
  };
  const start = Date.now();
  const result = spawnSync(binary, [], { env, encoding: "utf8", timeout: TIMEOUT_MS });
  await sleep(SETTLE_MS);
  const line = FIRST_FRAME.exec(result.stderr ?? "");
  if (result.status !== 0 || !line) {
    throw new Error(`the window reported no first frame (status ${result.status}): ${result.stderr}`);
  }
  return { ms: Number(line[2]) - start, ownMs: Number(line[1]) };
}

// The bare web view prints the epoch milliseconds of its shown frame.
async function bareWebViewRun() {
  const start = Date.now();
  const result = spawnSync(process.env.BRIVANTOR_BARE_WEB_VIEW, [], {
    encoding: "utf8",
    timeout: TIMEOUT_MS,
  });
  await sleep(SETTLE_MS);
  if (result.status !== 0) throw new Error(`the bare web view failed: ${result.stderr}`);
  return { ms: Number(result.stdout.trim()) - start };
}

async function commandLineRun() {
  const env = { ...process.env, HOME: home };
  const start = performance.now();
  const result = spawnSync(binary, ["call", "analyze_disk_cmd"], { env, encoding: "utf8" });
  const ms = performance.now() - start;
  await sleep(SETTLE_MS);
  if (result.status !== 0) throw new Error(`analyze_disk_cmd failed: ${result.stdout}`);
  return { ms, count: JSON.parse(result.stdout).large_files_count };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const format = (ms) => `${ms.toFixed(0)} ms`;
const all = (side) => side.map((run) => format(run.ms)).join(", ");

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

const windowMs = median(window.map((run) => run.ms));
const ownMs = median(window.map((run) => run.ownMs));
const commandLineMs = median(commandLine.map((run) => run.ms));
const bareWebViewMs = median(bareWebView.map((run) => run.ms));
const ratio = windowMs / bareWebViewMs;
console.log(
  `home: ${entries} entries, ${commandLine[0].count} large files; median of ${runs} runs per side,` +
    ` no driver on either window`,
);
console.log(
  `  window, start to dashboard figures  ${format(windowMs)}` +
    `   (first frame with the figures; as the program counts from its process start:` +
    ` ${format(ownMs)}; all runs: ${all(window)})`,
);
console.log(`  analyze_disk_cmd, command line       ${format(commandLineMs)}`);
console.log(`  ratio window / command line          ${(windowMs / commandLineMs).toFixed(2)}`);
console.log(
  `  bare web view, start to shown frame  ${format(bareWebViewMs)}` +
    `   (a one-line page; all runs: ${all(bareWebView)})`,
);
console.log(`  ratio window / bare web view         ${ratio.toFixed(2)}`);
console.log(`  goal: at most 1.15 × the bare web view: ${ratio <= 1.15 ? "met" : "NOT met"}`);
console.log(`  goal: figures within 700 ms: ${windowMs < 700 ? "met" : "NOT met"}`);
