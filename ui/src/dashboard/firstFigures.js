import { invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';

// The dashboard's figures are asked for as soon as the page's script runs: the window has them
// ready by then, and the screen's own effect would only ask after the whole frame's first paint.
let early = null;

export function askFirstFigures() {
  const answer = invoke(COMMANDS.analyzeDisk);
  early = { answer, settled: null };
  answer.then(
    (stats) => {
      if (early?.answer === answer) early.settled = { stats };
    },
    () => {},
  );
}

// Resolves when the early answer is in (whether figures or a failure) or after `ms`, whichever
// comes first. The first paint of the whole frame is the costliest one: drawn with the figures
// already in, it spares a second render and paint; a slow disk only holds it for `ms`.
export function firstFiguresIn(ms) {
  const answer = early?.answer;
  if (!answer) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    const done = () => {
      clearTimeout(timer);
      resolve();
    };
    answer.then(done, done);
  });
}

// The early answer, for the first load only: { answer, settled } where settled holds the figures
// when they are already in (so the first render can show them), or null when none was asked.
export function takeFirstFigures() {
  const taken = early;
  early = null;
  return taken;
}
