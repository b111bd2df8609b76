import { describe, expect, it } from 'vitest';
import { allListedSelected, deletionMessage, headerToggled, togglePath, trashMessage } from './largeFiles.js';

const files = ['/h/a.iso', '/h/b.mkv', '/h/c.zip'].map((path) => ({ path, size_mb: 150 }));

describe('trash message', () => {
  it('words a refusal by its code and keeps the core words for the rest', () => {
    const own = { path: '/h/.config/brivantor/keep.json', error: 'Fichier de Brivantor', error_code: 'own_file' };
    const other = { path: '/h/x', error: 'Permission denied', error_code: 'failed' };
    expect(trashMessage({ trashed: 0, size: 0, failed: [own, other] })).toContain('fichier de Brivantor lui-même');
    expect(trashMessage({ trashed: 0, size: 0, failed: [other] })).toContain('Permission denied');
  });
});

describe('deletion message', () => {
  it.each([
    [{ deleted: 2, freed: 1_610_612_736 }, '✓ 2 fichiers supprimés - 1.50 GB libérés'],
    [{ deleted: 1, freed: 10_485_760 }, '✓ 1 fichiers supprimés - 0.01 GB libérés'],
    [{ deleted: 0, freed: 0 }, '✓ 0 fichiers supprimés - 0.00 GB libérés'],
  ])('%j -> %s', (outcome, text) => {
    expect(deletionMessage(outcome)).toBe(text);
  });
});

describe('header check box', () => {
  it('is ticked only when every listed file is selected', () => {
    expect(allListedSelected(files, new Set(files.map((f) => f.path)))).toBe(true);
    expect(allListedSelected(files, new Set(['/h/a.iso', '/h/b.mkv']))).toBe(false);
    expect(allListedSelected([], new Set())).toBe(false);
  });

  it('is not ticked by a stale path that makes the counts equal', () => {
    const selection = new Set(['/h/a.iso', '/h/b.mkv', '/h/gone.iso']);
    expect(allListedSelected(files, selection)).toBe(false);
  });

  it('selects every listed path when not ticked and empties the selection when ticked', () => {
    const all = headerToggled(files, new Set(['/h/b.mkv']));
    expect([...all]).toEqual(['/h/a.iso', '/h/b.mkv', '/h/c.zip']);
    expect(headerToggled(files, all).size).toBe(0);
  });
});

describe('row selection', () => {
  it('keeps paths in the order of ticking and removes on a second press', () => {
    let selection = togglePath(new Set(), '/h/c.zip');
    selection = togglePath(selection, '/h/a.iso');
    expect([...selection]).toEqual(['/h/c.zip', '/h/a.iso']);
    expect([...togglePath(selection, '/h/c.zip')]).toEqual(['/h/a.iso']);
  });
});
