import { invoke } from '../frame/bridge.js';

// Answered by the window itself: the page has drawn its first frame with the dashboard's figures.
// The window asks for it (to time its start) by setting the flag before the page's script runs.
export const FIRST_FRAME_SHOWN = 'first_frame_shown';
const ASKED = '__brivantorReportFirstFrame';

let reported = false;

// Called once the figures are in the document: a frame callback runs just before the frame that
// draws them, the next one once that frame is drawn. One report per page load, and none unasked.
export function reportFirstFrame() {
  if (reported || window[ASKED] !== true) return;
  reported = true;
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      invoke(FIRST_FRAME_SHOWN).catch(() => {});
    }),
  );
}
