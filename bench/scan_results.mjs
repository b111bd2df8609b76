// In the real window: from the moment the core's scan answer reaches the page to the frame that
// shows its results, for an answer of 100,000 files beside one of 100 files, on the cleaner's
// system tab and on the browser screen. Run through bench/scan_results.sh (it brings the display).
//   node bench/scan_results.mjs RUNS

import { spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { App, binary, freshEnvironment } from "../e2e/lib/app.mjs";
import { click, waitForTestId } from "../e2e/lib/page.mjs";

const runs = Number(process.argv[2] ?? 5);
const BIG = 100_000;
const SMALL = 100;

// Folders as the category variables name them. Browser caches and logs below LOCALAPPDATA are
// counted again by the application-cache category, so they make two records each.
function buildHome(records) {
  const env = freshEnvironment();
  const home = env.HOME;
  const temp = Math.round(records * 0.2);
  const browser = Math.round(records * 0.15);
  const logs = Math.round(records * 0.025);
  const cache = records - temp - 2 * browser - 2 * logs;
  const fill = (folder, count, name) => {
    for (let i = 0; i < count; i++) {
      const sub = join(folder, `d${Math.floor(i / 1000)}`);
      if (i % 1000 === 0) mkdirSync(sub, { recursive: true });
      writeFileSync(join(sub, name(i)), "x".repeat(i % 4096));
    }
  };
  const local = join(home, "AppData/Local");
  fill(join(home, "Temp"), temp, (i) => `setup-${i}.tmp`);
  fill(join(local, "Google/Chrome/User Data/Default/Cache"), browser, (i) => `f_${i}`);
  fill(join(local, "Logs"), logs, (i) => `run-${i}.log`);
  fill(join(home, "AppData/Roaming/Editor/cache"), cache, (i) => `blob-${i}`);
  return {
    ...env,
    TEMP: join(home, "Temp"),
    APPDATA: join(home, "AppData/Roaming"),
    LOCALAPPDATA: local,
    onDisk: temp + browser + logs + cache,
  };
}

// Notes when the scan answer reaches the page, before any of the page's own handlers see it.
// The handler object may be made afresh on each access, so the watch goes on its prototype.
const WATCH_ANSWERS = `
  const prototype = Object.getPrototypeOf(window.webkit.messageHandlers.brivantor);
  const send = prototype.postMessage;
  prototype.postMessage = function (message) {
    const answer = send.call(this, message);
    if (message?.cmd !== "scan_for_cleaning_cmd") return answer;
    return answer.then((value) => {
      window.__scanAnswered = performance.now();
      return value;
    });
  };`;

// Presses the scan button in the page and reports, in page milliseconds, the press, the answer's
// arrival and the frame after the results entered the page.
const SCAN_AND_WATCH = `
  const [button, results, done] = arguments;
  window.__scanAnswered = null;
  const observer = new MutationObserver(() => {
    if (!document.querySelector(results)) return;
    observer.disconnect();
    const inserted = performance.now();
    requestAnimationFrame(() =>
      done({ pressed, answered: window.__scanAnswered, inserted, shown: performance.now() }));
  });
  observer.observe(document, { childList: true, subtree: true });
  const pressed = performance.now();
  document.querySelector(button).click();`;

const SCREENS = [
  { name: "cleaner", nav: "nav-cleaner", button: "cleaner-scan", results: "cleaner-totals" },
  { name: "browser", nav: "nav-browser", button: "browser-scan", results: "browser-total-files" },
];

async function measure(app, screen) {
  // Through another section, so the screen starts afresh with no result.
  await click(app, "nav-help");
  await click(app, screen.nav);
  await waitForTestId(app, screen.button);
  return app.session.executeAsync(SCAN_AND_WATCH, [
    `[data-testid="${screen.button}"]`,
    `[data-testid="${screen.results}"]`,
  ]);
}

// The same scan from the command line: the core's own time with the answer written out as text.
function commandLineScan(env) {
  const start = performance.now();
  const result = spawnSync(binary, ["call", "scan_for_cleaning_cmd"], {
    env: { ...process.env, ...env },
    stdio: ["ignore", "ignore", "ignore"],
  });
  if (result.status !== 0) throw new Error("scan_for_cleaning_cmd failed from the command line");
  return performance.now() - start;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;

const figures = {};
for (const records of [SMALL, BIG]) {
  const env = buildHome(records);
  const { onDisk, ...appEnv } = env;
  commandLineScan(appEnv); // warm the file cache
  const commandLine = median(Array.from({ length: runs }, () => commandLineScan(appEnv)));
  const app = await App.start(appEnv);
  try {
    await app.session.setTimeouts({ script: 120000 });
    await app.execute(WATCH_ANSWERS);
    for (const screen of SCREENS) {
      await measure(app, screen); // warm-up: first JIT of the screen's code, file cache
      const samples = [];
      for (let run = 0; run < runs; run++) samples.push(await measure(app, screen));
      if (samples.some((sample) => sample.answered === null))
        throw new Error("no scan answer seen");
      figures[`${screen.name}/${records}`] = {
        onDisk,
        shown: median(samples.map((sample) => sample.shown - sample.answered)),
        inserted: median(samples.map((sample) => sample.inserted - sample.answered)),
        core: median(samples.map((sample) => sample.answered - sample.pressed)),
        commandLine,
      };
    }
  } finally {
    await app.close();
  }
}

console.log(
  `scan answer of ${BIG} files (${figures[`cleaner/${BIG}`].onDisk} on disk) beside ${SMALL} files;` +
    ` median of ${runs} runs each`,
);
let worst = 0;
for (const screen of SCREENS) {
  const big = figures[`${screen.name}/${BIG}`];
  const small = figures[`${screen.name}/${SMALL}`];
  worst = Math.max(worst, big.shown);
  console.log(
    `  ${screen.name.padEnd(8)} answer to results shown  ${BIG}: ${ms(big.shown)}` +
      ` (in the page ${ms(big.inserted)})   ${SMALL}: ${ms(small.shown)}` +
      `   ratio ${(big.shown / small.shown).toFixed(1)}`,
  );
  console.log(
    `  ${"".padEnd(8)} press to answer (scan and bridge)  ${BIG}: ${ms(big.core)}   ${SMALL}: ${ms(small.core)}` +
      `   (command line scan: ${ms(big.commandLine)} / ${ms(small.commandLine)})`,
  );
}
console.log(`  goal: results within 500 ms of the answer: ${worst < 500 ? "met" : "NOT met"}`);
