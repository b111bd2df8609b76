import { beforeEach, describe, expect, it } from 'vitest';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Duplicates } from './Duplicates.jsx';
import { CANCELLED } from '../frame/outcomes.js';
import { deferred, fakeBridge } from '../test/fakeBridge.js';
import { forgetDuplicates } from './duplicatesMemory.js';

const copy = (path, modified, reference = false) => ({ path, size: 4096, modified, reference });
const ANSWER = {
  status: 'completed',
  groups: [
    {
      size: 4096,
      wasted: 8192,
      files: [
        copy('/home/u/a/photo.jpg', '2026-03-01T00:00:00Z'),
        copy('/home/u/b/photo.jpg', '2026-01-01T00:00:00Z'),
        copy('/home/u/c/photo.jpg', '2026-02-01T00:00:00Z'),
      ],
    },
    {
      size: 100,
      wasted: 100,
      files: [copy('/home/u/keep/x.txt', '2026-05-01T00:00:00Z', true), copy('/home/u/x.txt', '2026-01-01T00:00:00Z')],
    },
  ],
  wasted_bytes: 8292,
  unreadable: 0,
};

function core(overrides = {}) {
  return fakeBridge({
    find_duplicates_cmd: () => ANSWER,
    cancel_duplicates_cmd: () => true,
    resolve_duplicates_cmd: ({ groups }) => ({
      status: 'completed',
      groups: groups.map((g) => ({
        action: g.action,
        files: g.files.map((path) => ({ path, outcome: 'trashed' })),
        freed: 0,
      })),
      freed: 8292,
    }),
    ...overrides,
  });
}

const groups = () => screen.queryAllByTestId('duplicates-group');
const kept = (group) =>
  within(group)
    .getAllByTestId('duplicates-keep')
    .findIndex((radio) => radio.checked);

beforeEach(forgetDuplicates);

describe('duplicates screen', () => {
  it('searches the chosen folders and shows groups with one copy kept: the reference or the oldest', async () => {
    const bridge = core();
    render(<Duplicates />);
    await userEvent.type(screen.getByTestId('duplicates-roots-input'), '/home/u{Enter}');
    await userEvent.type(screen.getByTestId('duplicates-references-input'), '/home/u/keep{Enter}');
    await userEvent.click(screen.getByTestId('duplicates-search'));
    await screen.findAllByTestId('duplicates-group');
    expect(bridge.calls[0]).toEqual({
      cmd: 'find_duplicates_cmd',
      args: { roots: ['/home/u'], references: ['/home/u/keep'] },
    });
    expect(groups()).toHaveLength(2);
    expect(kept(groups()[0])).toBe(1);
    expect(kept(groups()[1])).toBe(0);
    // The copy kept has no box: at most every other copy is ticked, never all of them.
    expect(within(groups()[0]).getAllByTestId('duplicates-act')).toHaveLength(2);
    expect(screen.getByTestId('duplicates-apply')).toHaveTextContent('Appliquer (3)');
    expect(screen.getByTestId('duplicates-summary')).toHaveTextContent('2 groupes');
  });

  it('selects by rule, asks what will happen, and sends the copies kept with the request', async () => {
    const bridge = core();
    render(<Duplicates />);
    await userEvent.click(screen.getByTestId('duplicates-search'));
    await screen.findAllByTestId('duplicates-group');
    await userEvent.click(screen.getByTestId('duplicates-rule-newest'));
    expect(kept(groups()[0])).toBe(0);
    expect(kept(groups()[1])).toBe(0); // the reference copy stays kept
    await userEvent.type(screen.getByTestId('duplicates-rule-folder-input'), '/home/u/c');
    await userEvent.click(screen.getByTestId('duplicates-rule-folder'));
    expect(kept(groups()[0])).toBe(2);
    await userEvent.click(within(groups()[0]).getAllByTestId('duplicates-act')[0]); // spare a/photo.jpg
    await userEvent.selectOptions(screen.getByTestId('duplicates-action'), 'hardlink');

    await userEvent.click(screen.getByTestId('duplicates-apply'));
    expect(screen.getByTestId('duplicates-confirmation')).toHaveTextContent(
      '2 fichiers (4.1 KB) seront remplacés par un lien vers la copie gardée : /home/u/b/photo.jpg, /home/u/x.txt.',
    );
    await userEvent.click(screen.getByTestId('duplicates-confirm'));
    await screen.findByTestId('duplicates-outcome');
    expect(bridge.calls.find((c) => c.cmd === 'resolve_duplicates_cmd').args).toEqual({
      groups: [
        { files: ['/home/u/b/photo.jpg'], keep: ['/home/u/c/photo.jpg'], action: 'hardlink' },
        { files: ['/home/u/x.txt'], keep: ['/home/u/keep/x.txt'], action: 'hardlink' },
      ],
    });
  });

  it('shows what was done, what changed since the search, and a refusal', async () => {
    const answer = {
      status: 'completed',
      groups: [
        {
          action: 'trash',
          files: [
            { path: '/home/u/a/photo.jpg', outcome: 'trashed' },
            { path: '/home/u/c/photo.jpg', outcome: 'changed' },
          ],
          freed: 4096,
        },
      ],
      freed: 4096,
    };
    let next = answer;
    core({ resolve_duplicates_cmd: () => next });
    render(<Duplicates />);
    await userEvent.click(screen.getByTestId('duplicates-search'));
    await screen.findAllByTestId('duplicates-group');
    await userEvent.click(screen.getByTestId('duplicates-apply'));
    // The Trash is the default: the question names every copy that goes, and safe mode stays out of it.
    expect(screen.getByTestId('duplicates-confirmation-sentence')).toHaveTextContent(
      'Mettre 3 fichiers (8.1 KB) à la corbeille : /home/u/a/photo.jpg, /home/u/c/photo.jpg, /home/u/x.txt ?',
    );
    expect(screen.queryByTestId('safe-mode-note')).toBeNull();
    await userEvent.click(screen.getByTestId('duplicates-confirm'));
    expect(await screen.findByTestId('duplicates-outcome')).toHaveTextContent(
      '✓ 1 fichiers (4 KB) mis à la corbeille ; la place revient quand la corbeille est vidée · 1 fichiers modifiés depuis la recherche laissés en place',
    );
    expect(localStorage.getItem('appSettings')).toBeNull();
    // The trashed copy left its group; the group still has two copies.
    expect(within(groups()[0]).getAllByTestId('duplicates-file')).toHaveLength(2);

    // Deleting for good is the one act safe mode stands in the way of; what it freed is said freed.
    next = { ...answer, groups: [{ ...answer.groups[0], action: 'delete' }] };
    await userEvent.selectOptions(screen.getByTestId('duplicates-action'), 'delete');
    await userEvent.click(screen.getByTestId('duplicates-apply'));
    expect(screen.getByTestId('duplicates-confirmation-sentence')).toHaveTextContent(
      /^Supprimer 2 fichiers \(4.1 KB\) : .* \? Cette action est définitive\.$/,
    );
    expect(screen.getByTestId('safe-mode-note')).toBeInTheDocument();
    await userEvent.click(screen.getByTestId('duplicates-confirm'));
    await screen.findByText(/1 fichiers traités, 4 KB libérés/);

    next = { status: 'refused', reason: 'group 1: no copy is kept' };
    await userEvent.click(screen.getByTestId('duplicates-apply'));
    await userEvent.click(screen.getByTestId('duplicates-confirm'));
    expect(await screen.findByTestId('duplicates-refused')).toHaveTextContent(
      'Demande refusée : group 1: no copy is kept',
    );
  });

  it('shows progress by stage and stops', async () => {
    const search = deferred();
    const bridge = core({ find_duplicates_cmd: () => search.promise });
    render(<Duplicates />);
    await userEvent.click(screen.getByTestId('duplicates-search'));
    act(() => bridge.emit('duplicates-progress', { stage: 'sample', files: 1200, bytes: 2048 }));
    expect(screen.getByTestId('duplicates-progress')).toHaveTextContent('Lecture du début et de la fin des fichiers');
    expect(screen.getByTestId('duplicates-progress-figures')).toHaveTextContent('1 200 fichiers · 2 KB');
    await userEvent.click(screen.getByTestId('duplicates-stop'));
    expect(bridge.calls.map((c) => c.cmd)).toContain('cancel_duplicates_cmd');
    expect(screen.getByTestId('duplicates-stopped')).toBeInTheDocument();
    await act(async () => search.resolve({ ...ANSWER, status: CANCELLED, groups: [] }));
    expect(groups()).toHaveLength(0);
  });

  it('says what happens to each copy, never lets a reference copy be ticked, and names the file of every control', async () => {
    const answer = {
      ...ANSWER,
      groups: [
        ANSWER.groups[0],
        {
          size: 100,
          wasted: 200,
          files: [
            copy('/home/u/keep/x.txt', '2026-05-01T00:00:00Z', true),
            copy('/home/u/keep/old/x.txt', '2026-04-01T00:00:00Z', true),
            copy('/home/u/x.txt', '2026-01-01T00:00:00Z'),
          ],
        },
      ],
    };
    core({ find_duplicates_cmd: () => answer });
    render(<Duplicates />);
    await userEvent.click(screen.getByTestId('duplicates-search'));
    await screen.findAllByTestId('duplicates-group');
    const fates = (group) =>
      within(group)
        .getAllByTestId('duplicates-fate')
        .map((fate) => fate.textContent);
    expect(fates(groups()[0])).toEqual(['À la corbeille', 'Gardé', 'À la corbeille']);
    expect(fates(groups()[1])).toEqual(['Gardé', 'Gardé (dossier de référence)', 'À la corbeille']);
    expect(screen.getByRole('radio', { name: 'Garder /home/u/b/photo.jpg' })).toBeChecked();
    await userEvent.click(screen.getByRole('checkbox', { name: 'À la corbeille : /home/u/a/photo.jpg' }));
    expect(fates(groups()[0])[0]).toBe('Laissé en place');

    // Keeping the copy outside the reference folder leaves both reference copies kept, unticked.
    await userEvent.click(screen.getByRole('radio', { name: 'Garder /home/u/x.txt' }));
    expect(fates(groups()[1])).toEqual(['Gardé (dossier de référence)', 'Gardé (dossier de référence)', 'Gardé']);
    expect(within(groups()[1]).queryAllByTestId('duplicates-act')).toHaveLength(0);
    expect(screen.getByTestId('duplicates-apply')).toHaveTextContent('Appliquer (1)');

    await userEvent.selectOptions(screen.getByTestId('duplicates-action'), 'delete');
    expect(fates(groups()[0])).toEqual(['Laissé en place', 'Gardé', 'Supprimé définitivement']);
    expect(screen.getByRole('checkbox', { name: 'Supprimé définitivement : /home/u/c/photo.jpg' })).toBeChecked();
  });

  it('keeps the results when the screen is left and shown again, until a new search', async () => {
    let answer = () => ANSWER;
    const bridge = core({ find_duplicates_cmd: () => answer() });
    const first = render(<Duplicates />);
    await userEvent.type(screen.getByTestId('duplicates-roots-input'), '~/Photos{Enter}');
    await userEvent.click(screen.getByTestId('duplicates-search'));
    await screen.findAllByTestId('duplicates-group');
    await userEvent.click(within(groups()[0]).getAllByTestId('duplicates-keep')[2]);
    first.unmount();

    render(<Duplicates />);
    expect(groups()).toHaveLength(2);
    expect(kept(groups()[0])).toBe(2);
    expect(screen.getByTestId('duplicates-roots')).toHaveTextContent('~/Photos');
    expect(bridge.calls.filter((c) => c.cmd === 'find_duplicates_cmd')).toHaveLength(1);

    // A new search that fails says why and leaves no groups of the earlier one on the screen.
    answer = () => {
      throw 'Introuvable : ~/Photos';
    };
    await userEvent.click(screen.getByTestId('duplicates-search'));
    expect(await screen.findByTestId('duplicates-error')).toHaveTextContent('Introuvable : ~/Photos');
    expect(groups()).toHaveLength(0);
    expect(screen.queryByTestId('duplicates-summary')).toBeNull();
  });
});
