// How long the page takes from a scan answer to the results on screen, in jsdom, for an answer
// of 100,000 files beside one of 100 files, and how long the details panel of a 100,000-file
// application takes to open with the virtual list beside drawing every row.
//   cd ui && npm run bench
import { it } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { Cleaner } from '../src/cleaner/Cleaner.jsx';
import { Browser } from '../src/browser/Browser.jsx';
import { formatBytes } from '../src/frame/formatBytes.js';
import { deferred, fakeBridge } from '../src/test/fakeBridge.js';
import { cleanerScan, manyFiles } from '../src/test/cleanScan.js';

const RUNS = 7;
const BIG = 100_000;
const SMALL = 100;

// Spread like a real machine: most files in the caches, some in temp, few logs.
function answerOf(n) {
  return cleanerScan({
    temporary_files: { files: manyFiles(Math.round(n * 0.2), '/tmp') },
    chromium: { cache: manyFiles(Math.round(n * 0.3), '/home/u/.cache/chromium/Default/Cache') },
    other_logs: { logs: manyFiles(Math.round(n * 0.05), '/home/u/.local/state/app') },
    other_caches: {
      cache: manyFiles(n - Math.round(n * 0.2) - Math.round(n * 0.3) - Math.round(n * 0.05), '/home/u/.cache/app'),
    },
  });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// One run: render the screen, start its scan, then time the answer until its results are shown.
async function answerToResults(Screen, scanId, shownText, answer) {
  const pending = deferred();
  fakeBridge({ scan_for_cleaning_cmd: () => pending.promise });
  render(<Screen />);
  await act(async () => screen.getByTestId(scanId).click());
  const start = performance.now();
  await act(async () => pending.resolve(answer));
  screen.getByText(shownText);
  const elapsed = performance.now() - start;
  cleanup();
  return elapsed;
}

async function timeScreen(Screen, scanId, shownText, answer) {
  await answerToResults(Screen, scanId, shownText, answer); // warm-up
  const times = [];
  for (let i = 0; i < RUNS; i++) times.push(await answerToResults(Screen, scanId, shownText, answer));
  return median(times);
}

// The peer of the virtual list: every row of the application drawn at once.
function PlainList({ files }) {
  return (
    <div className="overflow-y-auto">
      {files.map((file, index) => (
        <div key={index} className="flex justify-between">
          <span className="truncate">{file.path}</span>
          <span>{formatBytes(file.size)}</span>
        </div>
      ))}
    </div>
  );
}

async function openDetails(answer) {
  fakeBridge({ scan_for_cleaning_cmd: () => answer });
  render(<Cleaner />);
  await act(async () => screen.getByTestId('cleaner-scan').click());
  const start = performance.now();
  await act(async () => screen.getByTestId('application-details-other_caches').click());
  const elapsed = performance.now() - start;
  cleanup();
  return elapsed;
}

function drawAll(files) {
  const start = performance.now();
  act(() => render(<PlainList files={files} />));
  const elapsed = performance.now() - start;
  cleanup();
  return elapsed;
}

const ms = (value) => `${value.toFixed(1)} ms`;

it('prints the render figures', async () => {
  const big = answerOf(BIG);
  const small = answerOf(SMALL);
  const lines = [];
  for (const [name, Screen, scanId, shown] of [
    ['cleaner, system tab', Cleaner, 'cleaner-scan', 'Résultats du scan'],
    ['browser screen', Browser, 'browser-scan', 'Navigateurs détectés'],
  ]) {
    const ours = await timeScreen(Screen, scanId, shown, big);
    const peer = await timeScreen(Screen, scanId, shown, small);
    lines.push(
      `${name}: answer -> results, ${BIG} files ${ms(ours)}   ${SMALL} files ${ms(peer)}   ratio ${(ours / peer).toFixed(2)}`,
    );
  }

  const details = cleanerScan({ other_caches: { cache: manyFiles(BIG) } });
  await openDetails(details); // warm-up
  const opens = [];
  for (let i = 0; i < RUNS; i++) opens.push(await openDetails(details));
  const plain = drawAll(details.files);
  lines.push(
    `details of a ${BIG}-file application: virtual list ${ms(median(opens))}   every row drawn ${ms(plain)}   ratio ${(median(opens) / plain).toFixed(4)}`,
  );
  console.log(
    `\n${lines.join('\n')}\n(median of ${RUNS} runs each, jsdom; the peer of the details panel is drawn once)`,
  );
});
