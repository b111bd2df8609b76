import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBridge } from '../test/fakeBridge.js';

// Frames are run by hand: each call of nextFrame() runs the callbacks asked for so far.
let frames = [];
const nextFrame = async () => {
  const due = frames;
  frames = [];
  due.forEach((callback) => callback(0));
  await Promise.resolve();
};

describe('telling the window that the first frame with figures is drawn', () => {
  beforeEach(() => {
    vi.resetModules();
    frames = [];
    vi.stubGlobal('requestAnimationFrame', (callback) => frames.push(callback));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    delete window.__brivantorReportFirstFrame;
  });

  it('reports once, after the frame that draws the figures, when the window asked', async () => {
    const bridge = fakeBridge({ first_frame_shown: () => null });
    window.__brivantorReportFirstFrame = true;
    const { reportFirstFrame } = await import('./firstFrame.js');
    reportFirstFrame();
    await nextFrame();
    expect(bridge.calls).toEqual([]);
    await nextFrame();
    expect(bridge.calls).toEqual([{ cmd: 'first_frame_shown', args: {} }]);

    reportFirstFrame();
    await nextFrame();
    await nextFrame();
    expect(bridge.calls).toHaveLength(1);
  });

  it('says nothing when the window did not ask', async () => {
    const bridge = fakeBridge({ first_frame_shown: () => null });
    const { reportFirstFrame } = await import('./firstFrame.js');
    reportFirstFrame();
    await nextFrame();
    await nextFrame();
    expect(bridge.calls).toEqual([]);
    expect(frames).toEqual([]);
  });
});
