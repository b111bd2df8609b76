import { describe, expect, it } from 'vitest';
import {
  byGroup,
  cleanReport,
  figures,
  foundApplications,
  foundTotals,
  isTicked,
  mergeSelection,
  startSelection,
  tickable,
  tickedApplications,
  toggled,
} from './cleaners.js';
import { CLEANER_LIST, cleanerScan, runningNote } from '../test/cleanScan.js';

const ids = (apps) => apps.map((app) => app.id);

describe('applications found', () => {
  const scan = cleanerScan(
    {
      other_logs: { logs: [['/l/a.log', 1]] },
      firefox: { cache: [['/f/c', 10]], crash_reports: [] },
      unknown_app: { cache: [['/u/x', 5]] },
      thumbnails: { cache: [['/t/1.png', 3]] },
    },
    { running: ['firefox'], notes: [runningNote('firefox', 'Firefox est ouvert', 'Firefox is running')] },
  );

  it('are joined with their definitions, by group in the core order, and an unknown one is left out', () => {
    const apps = foundApplications(scan, CLEANER_LIST);
    expect(ids(apps)).toEqual(['firefox', 'thumbnails', 'other_logs']);
    expect(byGroup(apps).map((group) => [group.id, ids(group.apps)])).toEqual([
      ['browsers', ['firefox']],
      ['desktop', ['thumbnails']],
      ['system', ['other_logs']],
    ]);
    expect(foundApplications(scan, { cleaners: [] })).toEqual([]);
  });

  it.each([
    ['fr', 'Vignettes', 'Firefox est ouvert', 'Rapports de plantage'],
    ['en', 'Thumbnails', 'Firefox is running', 'Crash reports'],
  ])('speak the page language (%s): names, notes and rows', (language, thumbnails, note, row) => {
    localStorage.setItem('appLanguage', language);
    const apps = foundApplications(scan, CLEANER_LIST);
    const firefox = apps.find((app) => app.id === 'firefox');
    expect(apps.find((app) => app.id === 'thumbnails').label).toBe(thumbnails);
    expect(firefox.notes).toEqual([note]);
    expect(firefox.rows.map((entry) => entry.label)).toEqual(['Cache', row]);
  });
});

describe('ticks', () => {
  const scan = cleanerScan(
    {
      firefox: { cache: [['/f/c', 10]] },
      chromium: { cache: [['/c/c', 20]] },
      apt: { archives: [['/var/cache/apt/archives/x.deb', 100]] },
    },
    { running: ['firefox'] },
  );
  const apps = foundApplications(scan, CLEANER_LIST);

  it('a running application and one that needs the administrator cannot be ticked, whatever the selection says', () => {
    expect(apps.filter(tickable).map((app) => app.id)).toEqual(['chromium']);
    const forced = new Map([
      ['firefox', true],
      ['chromium', true],
      ['apt', true],
    ]);
    expect(ids(tickedApplications(apps, forced))).toEqual(['chromium']);
    expect(figures(scan, apps, forced).total).toEqual({ files: 1, bytes: 20 });
  });

  it('the first answer ticks what can be ticked; later, earlier choices stay and a newcomer starts unticked', () => {
    let selection = mergeSelection(startSelection(), apps);
    expect([...selection]).toEqual([['chromium', true]]);
    selection = toggled(selection, 'chromium');
    // Firefox is closed now: met as tickable for the first time, it waits for a tick.
    const later = foundApplications(cleanerScan({ firefox: { cache: [] }, chromium: { cache: [] } }), CLEANER_LIST);
    selection = mergeSelection(selection, later);
    expect(later.map((app) => isTicked(selection, app))).toEqual([false, false]);
    expect(mergeSelection(selection, later)).toBe(selection);
  });
});

// Every subset of the applications: the figures shown for the ticked ones add up to the total,
// and the total is each ticked file once (plus what a row counted without listing files).
function tickStates(apps) {
  return Array.from(
    { length: 2 ** apps.length },
    (_, mask) => new Map(apps.map((app, i) => [app.id, !!(mask & (1 << i))])),
  );
}

function uniqueOfTicked(scan, ticked, kept = new Set()) {
  const sizes = new Map();
  for (const file of scan.files) {
    if (ticked.includes(file.cleaner.split('.')[0]) && !kept.has(file.path)) sizes.set(file.path, file.size);
  }
  return { files: sizes.size, bytes: [...sizes.values()].reduce((sum, size) => sum + size, 0) };
}

describe('figures add up, each file once, in every tick state', () => {
  const SHARED = '/home/u/.cache/shared.bin';
  const CASES = [
    [
      'one file under two rows of one application',
      {
        firefox: {
          cache: [[SHARED, 100]],
          crash_reports: [
            [SHARED, 100],
            ['/f/dump', 7],
          ],
        },
      },
    ],
    [
      'one file under two applications',
      {
        thumbnails: { cache: [[SHARED, 100]] },
        other_caches: {
          cache: [
            [SHARED, 100],
            ['/o/x', 5],
          ],
        },
      },
    ],
    [
      'one file under three applications, with others alone',
      {
        chromium: {
          cache: [
            [SHARED, 100],
            ['/c/1', 1],
          ],
        },
        spotify: { cache: [[SHARED, 100]] },
        other_caches: {
          cache: [
            [SHARED, 100],
            ['/o/2', 2],
          ],
        },
        other_logs: { logs: [['/l/3.log', 3]] },
      },
    ],
  ];

  it.each(CASES)('%s', (_, answer) => {
    const scan = cleanerScan(answer);
    const apps = foundApplications(scan, CLEANER_LIST);
    for (const selection of tickStates(apps)) {
      const { shown, total } = figures(scan, apps, selection);
      const ticked = ids(tickedApplications(apps, selection));
      const sum = ticked.reduce(
        (acc, id) => ({ files: acc.files + shown.get(id).files, bytes: acc.bytes + shown.get(id).bytes }),
        { files: 0, bytes: 0 },
      );
      expect(sum).toEqual(total);
      expect(total).toEqual(uniqueOfTicked(scan, ticked));
    }
    // Everything ticked: the core's own count of each file once.
    const all = figures(scan, apps, new Map(apps.map((app) => [app.id, true]))).total;
    expect(all).toEqual(foundTotals(scan));
  });

  it('a file shared with an application ticked above counts there, and the later one says so', () => {
    const scan = cleanerScan(CASES[1][1]);
    const apps = foundApplications(scan, CLEANER_LIST);
    const both = figures(scan, apps, new Map(apps.map((app) => [app.id, true])));
    expect(both.shown.get('thumbnails')).toEqual({ files: 1, bytes: 100, shared: 0 });
    expect(both.shown.get('other_caches')).toEqual({ files: 1, bytes: 5, shared: 1 });
    // Unticked, an application shows what it holds.
    const one = figures(scan, apps, new Map([['other_caches', true]]));
    expect(one.shown.get('thumbnails')).toEqual({ files: 1, bytes: 100, shared: 0 });
    expect(one.shown.get('other_caches')).toEqual({ files: 2, bytes: 105, shared: 0 });
    expect(one.total).toEqual({ files: 2, bytes: 105 });
  });

  it('nothing ticked frees nothing; a kept path leaves every figure', () => {
    const scan = cleanerScan(CASES[2][1]);
    const apps = foundApplications(scan, CLEANER_LIST);
    expect(figures(scan, apps, new Map()).total).toEqual({ files: 0, bytes: 0 });
    const all = new Map(apps.map((app) => [app.id, true]));
    const kept = new Set([SHARED]);
    const { shown, total } = figures(scan, apps, all, kept);
    expect(total).toEqual(uniqueOfTicked(scan, ids(apps), kept));
    expect(shown.get('spotify')).toEqual({ files: 0, bytes: 0, shared: 0 });
  });

  it('a row the core counted without listing its files is counted by its own figures', () => {
    const scan = cleanerScan({ vscode: { cache: [['/v/c', 4]] } });
    scan.cleaners[0].rows.push({ id: 'vscode.logs', files_count: 3, space_to_free: 300 });
    const apps = foundApplications(scan, CLEANER_LIST);
    expect(figures(scan, apps, new Map([['vscode', true]])).total).toEqual({ files: 4, bytes: 304 });
  });
});

describe('clean report', () => {
  it('sums what the core freed and names each application it left, with the reason', () => {
    const apps = foundApplications(
      cleanerScan({ firefox: { cache: [] }, chromium: { cache: [] }, apt: { archives: [] } }),
      CLEANER_LIST,
    );
    const report = cleanReport(
      {
        files_deleted: 4,
        space_freed: 4096,
        cleaners: [
          { id: 'chromium', files_deleted: 4, space_freed: 4096, skipped: '' },
          { id: 'firefox', files_deleted: 0, space_freed: 0, skipped: 'running' },
          { id: 'apt', files_deleted: 0, space_freed: 0, skipped: 'needs_root' },
        ],
        notes: [runningNote('firefox', 'Firefox est ouvert', 'Firefox is running')],
      },
      apps,
    );
    expect(report).toEqual({
      files: 4,
      bytes: 4096,
      cleaned: ['Chromium'],
      skipped: [
        { id: 'firefox', label: 'Firefox', reason: 'running' },
        { id: 'apt', label: 'Paquets APT', reason: 'needs_root' },
      ],
      notes: ['Firefox est ouvert'],
    });
  });
});
