import { describe, expect, it } from 'vitest';
import {
  actedFiles,
  addFolder,
  applyRule,
  defaultKeep,
  initialChoices,
  keepByRule,
  liesIn,
  outcomeFigures,
  resolveRequest,
  withoutActed,
} from './duplicates.js';

const copy = (path, modified, reference = false) => ({ path, size: 10, modified, reference });
const GROUP = {
  size: 10,
  wasted: 20,
  files: [
    copy('/h/b/new', '2026-03-01T00:00:00Z'),
    copy('/h/a/old', '2026-01-01T00:00:00Z'),
    copy('/h/c/mid', '2026-02-01T00:00:00Z'),
  ],
};
const WITH_REFERENCE = { ...GROUP, files: [...GROUP.files.slice(0, 2), copy('/ref/x', '2026-05-01T00:00:00Z', true)] };

describe('duplicate choices', () => {
  it('keeps a reference copy first, else the oldest', () => {
    expect(defaultKeep(GROUP)).toBe(1);
    expect(defaultKeep(WITH_REFERENCE)).toBe(2);
  });

  it.each([
    ['oldest', undefined, GROUP, 1],
    ['newest', undefined, GROUP, 0],
    ['folder', '/h/c', GROUP, 2],
    ['folder', '/h/c/', GROUP, 2],
    ['folder', '/h/nowhere', GROUP, 1], // no copy there: the current choice stays
    ['newest', undefined, WITH_REFERENCE, 2],
  ])('rule %s %s keeps the expected copy', (rule, folder, group, kept) => {
    expect(keepByRule(group, rule, folder, 1)).toBe(kept);
  });

  it('never acts on the copy kept, whatever is ticked', () => {
    const choices = initialChoices([GROUP]);
    expect(actedFiles(GROUP, choices[0]).map((f) => f.path)).toEqual(['/h/b/new', '/h/c/mid']);
    const spared = { keep: 1, spared: new Set([0, 2]) };
    expect(actedFiles(GROUP, spared)).toEqual([]);
    expect(resolveRequest([GROUP, GROUP], [choices[0], spared], 'delete')).toEqual([
      { files: ['/h/b/new', '/h/c/mid'], keep: ['/h/a/old'], action: 'delete' },
    ]);
    expect(applyRule([GROUP], choices, 'newest')[0]).toEqual({ keep: 0, spared: new Set() });
  });

  it('compares folders by whole names', () => {
    expect(liesIn('/h/a/old', '/h/a')).toBe(true);
    expect(liesIn('/h/ab/old', '/h/a')).toBe(false);
    expect(liesIn('/x', '/')).toBe(true);
    expect(addFolder(['/a'], '  /b ')).toEqual(['/a', '/b']);
    expect(addFolder(['/a'], '/a')).toEqual(['/a']);
    expect(addFolder(['/a'], '   ')).toEqual(['/a']);
  });

  it('counts outcomes and drops what left the disk from the groups shown', () => {
    const answer = {
      status: 'completed',
      freed: 10,
      groups: [
        {
          action: 'trash',
          files: [
            { path: '/h/b/new', outcome: 'trashed' },
            { path: '/h/c/mid', outcome: 'changed' },
          ],
        },
      ],
    };
    expect(outcomeFigures(answer)).toEqual({
      done: 1,
      changed: 1,
      keptChanged: 0,
      ownFiles: 0,
      failed: 0,
      freed: 10,
      trashed: true,
    });
    const refused = {
      groups: [
        {
          files: [
            { path: '/h/b/new', outcome: 'failed', error: 'kept copy changed', error_code: 'kept_changed' },
            { path: '/h/c/mid', outcome: 'failed', error: 'x', error_code: 'own_file' },
            { path: '/h/d', outcome: 'failed', error: 'Permission denied' },
          ],
        },
      ],
    };
    expect(outcomeFigures(refused)).toEqual({
      done: 0,
      changed: 0,
      keptChanged: 1,
      ownFiles: 1,
      failed: 1,
      freed: 0,
      trashed: false,
    });
    const left = withoutActed([GROUP], answer);
    expect(left[0].files.map((f) => f.path)).toEqual(['/h/a/old', '/h/c/mid']);
    expect(left[0].wasted).toBe(10);
    const all = {
      groups: [
        {
          files: [
            { path: '/h/b/new', outcome: 'deleted' },
            { path: '/h/c/mid', outcome: 'linked' },
          ],
        },
      ],
    };
    expect(withoutActed([GROUP], all)).toEqual([]);
  });
});
