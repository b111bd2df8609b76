import { describe, expect, it } from 'vitest';
import { gaugeColour, gaugeLabel, gaugeWidth, killFailure, killQuestion, markEnabled } from './optimizerRules.js';

describe('gauges', () => {
  it.each([
    [0, 'from-green-500 to-emerald-500'],
    [49.99, 'from-green-500 to-emerald-500'],
    [50, 'from-yellow-500 to-orange-500'],
    [74.9, 'from-yellow-500 to-orange-500'],
    [75, 'from-red-500 to-pink-500'],
    [100, 'from-red-500 to-pink-500'],
    [null, 'from-green-500 to-emerald-500'],
  ])('colours %s as %s', (value, colour) => {
    expect(gaugeColour(value)).toBe(colour);
  });

  it.each([
    [0, '0.0%', 0],
    [37.46, '37.5%', 37.46],
    [100, '100.0%', 100],
    [130, '130.0%', 100],
    [-3, '-3.0%', 0],
    [null, '—', 0],
    [undefined, '—', 0],
  ])('shows %s as %s with a bar of %s%%', (value, label, width) => {
    expect(gaugeLabel(value)).toBe(label);
    expect(gaugeWidth(value)).toBe(width);
  });
});

describe('kill texts', () => {
  it('asks with the name in quotes and the pid', () => {
    expect(killQuestion({ name: 'firefox-esr', pid: 4242 })).toBe(
      'Voulez-vous vraiment terminer « firefox-esr » (PID : 4242) ?',
    );
    expect(killFailure('Failed to kill process')).toBe("Le processus n'a pas pu être terminé : Failed to kill process");
  });
});

describe('markEnabled', () => {
  const programs = [
    { name: 'agent', path: '/a', enabled: true, size: 0 },
    { name: 'tray', path: '/b', enabled: true, size: 0 },
    { name: 'agent', path: '/c', enabled: true, size: 0 },
  ];

  it('marks every row of the name and leaves the others and the input alone', () => {
    const marked = markEnabled(programs, 'agent', false);
    expect(marked.map((p) => p.enabled)).toEqual([false, true, false]);
    expect(programs.every((p) => p.enabled)).toBe(true);
    expect(markEnabled(marked, 'agent', true)).toEqual(programs);
  });

  it('changes nothing for a name not listed', () => {
    expect(markEnabled(programs, 'other', false)).toEqual(programs);
  });
});
