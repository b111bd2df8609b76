import { describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Cleaner } from './Cleaner.jsx';
import { deferred, fakeBridge } from '../test/fakeBridge.js';

const MB = 1024 ** 2;
const file = (path, mb) => ({ path, size: mb * MB, size_mb: mb, modified: '2026-01-01T00:00:00Z' });
const A = file('/home/u/a.iso', 300);
const B = file('/home/u/b.mkv', 150);
const C = file('/home/u/c.zip', 120.456);

// The home folder as the core sees it: searches list what is left, deletions remove from it.
function home(files, { failDelete } = {}) {
  let left = [...files];
  const bridge = fakeBridge({
    find_large_files_with_progress_cmd: () => [...left],
    move_to_trash_cmd: ({ paths }) => {
      const gone = left.filter((f) => paths.includes(f.path));
      left = left.filter((f) => !paths.includes(f.path));
      const failed = paths.filter((p) => !gone.some((f) => f.path === p)).map((path) => ({ path, error: 'gone' }));
      return { trashed: gone.length, size: gone.reduce((sum, f) => sum + f.size, 0), failed };
    },
    delete_files_cmd: ({ paths }) => {
      if (failDelete) throw failDelete;
      const gone = left.filter((f) => paths.includes(f.path));
      left = left.filter((f) => !paths.includes(f.path));
      return { deleted: gone.length, freed: gone.reduce((sum, f) => sum + f.size, 0) };
    },
  });
  return {
    bridge,
    set: (next) => {
      left = next;
    },
  };
}

async function openTab() {
  render(<Cleaner />);
  await userEvent.click(screen.getByTestId('cleaner-tab-large-files'));
}

async function search() {
  await userEvent.click(screen.getByTestId('large-files-search'));
  await screen.findByText('Re-scanner');
}

const row = (i) => screen.getByTestId(`large-file-row-${i}`);
const check = (i) => screen.getByTestId(`large-file-check-${i}`);
const headerBox = () => screen.getByTestId('large-files-check-all');
const rowPaths = () => screen.queryAllByTestId(/^large-file-row-/).map((r) => r.dataset.path);

describe('large-file finder', () => {
  it('searches with limit 100 and lists the files in the core order with their sizes', async () => {
    const { bridge } = home([A, B, C]);
    await openTab();
    expect(screen.getByTestId('large-files-search')).toHaveTextContent('Scanner les fichiers');
    await search();
    expect(bridge.calls).toEqual([{ cmd: 'find_large_files_with_progress_cmd', args: { limit: 100 } }]);
    expect(screen.getByText('Top 3 Fichiers Volumineux')).toBeInTheDocument();
    expect(rowPaths()).toEqual([A.path, B.path, C.path]);
    expect(screen.getByTestId('large-file-size-2')).toHaveTextContent('120.46 MB');
    expect(row(0).querySelector('[title]')).toHaveAttribute('title', A.path);
    expect(screen.queryByTestId('large-files-delete')).toBeNull();
  });

  it('cuts a long path in its middle so the file name stays, and names the file of each row control', async () => {
    const deep = file(`/home/u/${'very-long-folder-name/'.repeat(5)}holiday-2026.iso`, 700);
    home([deep]);
    await openTab();
    await search();
    const shown = row(0).querySelector('[title]');
    expect(shown).toHaveAttribute('title', deep.path);
    expect(shown.textContent).toMatch(/^\/home\/u\/very-long.*…\/holiday-2026\.iso$/);
    expect(screen.getByRole('checkbox', { name: deep.path })).toBeInTheDocument();
    expect(screen.getByTestId('large-file-keep-0')).toHaveAccessibleName(`Toujours conserver ${deep.path}`);
  });

  it('an empty answer shows only the "Re-scanner" button', async () => {
    home([]);
    await openTab();
    await search();
    expect(screen.queryByRole('table')).toBeNull();
    expect(screen.queryByText(/Fichiers Volumineux$/, { selector: 'h3' })).toBeNull();
  });

  it('header box: ticked with every row ticked, unticked by one row, and toggles all rows', async () => {
    home([A, B, C]);
    await openTab();
    await search();
    for (const i of [0, 1, 2]) await userEvent.click(check(i));
    expect(headerBox()).toBeChecked();
    expect(screen.getByTestId('large-files-delete')).toHaveTextContent('Supprimer définitivement (3)');

    await userEvent.click(check(1));
    expect(headerBox()).not.toBeChecked();
    expect(row(1)).not.toHaveClass('bg-blue-50');
    expect(row(0)).toHaveClass('bg-blue-50');

    await userEvent.click(headerBox());
    expect([0, 1, 2].map((i) => check(i).checked)).toEqual([true, true, true]);
    await userEvent.click(headerBox());
    expect([0, 1, 2].map((i) => check(i).checked)).toEqual([false, false, false]);
    expect(screen.queryByTestId('large-files-delete')).toBeNull();
  });

  it('keeps ticked paths across a re-search, counts them and deletes them, even when no longer listed', async () => {
    const { bridge, set } = home([A, B, C]);
    await openTab();
    await search();
    await userEvent.click(check(0));
    set([B, C]);
    await search();
    expect(rowPaths()).toEqual([B.path, C.path]);
    expect(screen.getByTestId('large-files-delete')).toHaveTextContent('Supprimer définitivement (1)');
    // A stale path does not tick the header box over rows that are not ticked.
    await userEvent.click(check(0));
    expect(headerBox()).not.toBeChecked();

    await userEvent.click(screen.getByTestId('large-files-delete'));
    await userEvent.click(screen.getByTestId('large-files-confirm'));
    await screen.findByTestId('large-files-message');
    expect(bridge.calls.find((c) => c.cmd === 'delete_files_cmd').args).toEqual({ paths: [A.path, B.path] });
  });

  it('moves the ticked files to the Trash as its main action, after its own question', async () => {
    const { bridge, set } = home([A, B, C]);
    await openTab();
    await search();
    await userEvent.click(check(0));
    await userEvent.click(check(1));
    expect(screen.getByTestId('large-files-trash')).toHaveTextContent('Mettre à la corbeille (2)');
    await userEvent.click(screen.getByTestId('large-files-trash'));
    const question = screen.getByTestId('large-files-trash-confirmation');
    expect(question).toHaveTextContent('Mettre 2 fichiers (450 MB) à la corbeille : /home/u/a.iso, /home/u/b.mkv ?');
    // A move to the Trash can be undone: safe mode neither stands in its way nor is turned off.
    expect(screen.queryByTestId('safe-mode-note')).toBeNull();
    expect(screen.getByTestId('large-files-confirm')).toHaveTextContent('Mettre à la corbeille');
    await userEvent.click(screen.getByTestId('large-files-cancel'));
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['find_large_files_with_progress_cmd']);

    await userEvent.click(screen.getByTestId('large-files-trash'));
    await userEvent.click(screen.getByTestId('large-files-confirm'));
    expect(await screen.findByTestId('large-files-message')).toHaveTextContent(
      '✓ 2 fichiers (0.44 GB) mis à la corbeille ; la place revient quand la corbeille est vidée',
    );
    expect(localStorage.getItem('appSettings')).toBeNull();
    expect(bridge.calls[1]).toEqual({ cmd: 'move_to_trash_cmd', args: { paths: [A.path, B.path] } });
    expect(rowPaths()).toEqual([C.path]);

    // A file that could not be moved is named by its reason.
    set([C]);
    await userEvent.click(check(0));
    set([]);
    await userEvent.click(screen.getByTestId('large-files-trash'));
    await userEvent.click(screen.getByTestId('large-files-confirm'));
    expect(await screen.findByTestId('large-files-message')).toHaveTextContent('✗ 1 fichiers non déplacés : gone');
    // The answer's failed list makes it an alert, not the words shown.
    expect(screen.getByTestId('large-files-message')).toHaveClass('bg-red-50');
  });

  it('each question names the file, or the first three and how many more, with the total of every tick', async () => {
    const D = file('/home/u/d.vdi', 10);
    const { set } = home([A, B, C, D]);
    await openTab();
    await search();
    await userEvent.click(check(1));
    await userEvent.click(screen.getByTestId('large-files-delete'));
    expect(screen.getByTestId('large-files-confirmation-sentence')).toHaveTextContent(
      'Supprimer /home/u/b.mkv (150 MB) ? Cette action est définitive.',
    );
    await userEvent.click(screen.getByTestId('large-files-cancel'));
    for (const i of [0, 2, 3]) await userEvent.click(check(i));
    // A file ticked before a search that no longer lists it still counts, with the size it had.
    set([A, C, D]);
    await search();
    await userEvent.click(screen.getByTestId('large-files-trash'));
    expect(screen.getByTestId('large-files-trash-confirmation-sentence')).toHaveTextContent(
      'Mettre 4 fichiers (580.46 MB) à la corbeille : /home/u/b.mkv, /home/u/a.iso, /home/u/c.zip et 1 autre ?',
    );
  });

  it('turning safe mode off from the deletion question only happens there, and says so in English too', async () => {
    localStorage.setItem('appLanguage', 'en');
    home([A]);
    await openTab();
    await userEvent.click(screen.getByTestId('large-files-search'));
    await screen.findByText('Scan again');
    await userEvent.click(check(0));
    await userEvent.click(screen.getByTestId('large-files-delete'));
    expect(screen.getByTestId('large-files-confirmation-sentence')).toHaveTextContent(
      'Delete /home/u/a.iso (300 MB)? This cannot be undone.',
    );
    expect(screen.getByTestId('safe-mode-note')).toBeInTheDocument();
    expect(screen.getByTestId('large-files-confirm')).toHaveTextContent('Turn off safe mode and delete');
    await userEvent.click(screen.getByTestId('large-files-confirm'));
    expect(JSON.parse(localStorage.getItem('appSettings')).safeMode).toBe(false);
  });

  it('deletes the ticked files, reports in GB, empties the selection and searches again', async () => {
    const { bridge } = home([A, B, C]);
    await openTab();
    await search();
    await userEvent.click(check(2));
    await userEvent.click(check(0));
    await userEvent.click(screen.getByTestId('large-files-delete'));
    await userEvent.click(screen.getByTestId('large-files-confirm'));

    expect(await screen.findByTestId('large-files-message')).toHaveTextContent(
      '✓ 2 fichiers supprimés - 0.41 GB libérés',
    );
    expect(screen.getByTestId('large-files-message')).toHaveClass('bg-green-50');
    expect(bridge.calls.map((c) => c.cmd)).toEqual([
      'find_large_files_with_progress_cmd',
      'delete_files_cmd',
      'find_large_files_with_progress_cmd',
    ]);
    expect(bridge.calls[1].args).toEqual({ paths: [C.path, A.path] });
    expect(rowPaths()).toEqual([B.path]);
    expect(check(0)).not.toBeChecked();
    expect(screen.queryByTestId('large-files-delete')).toBeNull();
  });

  it('a failed deletion shows the core text in red and keeps the selection and the list', async () => {
    const { bridge } = home([A, B], { failDelete: 'command delete_files_cmd missing required key paths' });
    await openTab();
    await search();
    await userEvent.click(check(1));
    await userEvent.click(screen.getByTestId('large-files-delete'));
    await userEvent.click(screen.getByTestId('large-files-confirm'));
    const message = await screen.findByTestId('large-files-message');
    expect(message).toHaveTextContent('✗ Erreur: command delete_files_cmd missing required key paths');
    expect(message).toHaveClass('bg-red-50');
    expect(check(1)).toBeChecked();
    expect(rowPaths()).toEqual([A.path, B.path]);
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['find_large_files_with_progress_cmd', 'delete_files_cmd']);
  });

  it('shows "Suppression..." while deleting', async () => {
    const answer = deferred();
    fakeBridge({ find_large_files_with_progress_cmd: () => [A], delete_files_cmd: () => answer.promise });
    await openTab();
    await search();
    await userEvent.click(check(0));
    await userEvent.click(screen.getByTestId('large-files-delete'));
    await userEvent.click(screen.getByTestId('large-files-confirm'));
    expect(screen.getByTestId('large-files-delete')).toHaveTextContent('Suppression...');
    expect(screen.getByTestId('large-files-delete')).toBeDisabled();
    await act(async () => answer.resolve({ deleted: 1, freed: A.size }));
  });

  it('a failed search goes to the console only and keeps the list', async () => {
    let fail = false;
    fakeBridge({
      find_large_files_with_progress_cmd: () => {
        if (fail) throw 'Impossible de trouver le répertoire home';
        return [A, B];
      },
    });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await openTab();
    await search();
    fail = true;
    await search();
    expect(error).toHaveBeenCalledWith('Error loading files:', 'Impossible de trouver le répertoire home');
    expect(rowPaths()).toEqual([A.path, B.path]);
    expect(screen.queryByTestId('large-files-message')).toBeNull();
  });

  it('the stop button ends the waiting view and the answer still replaces the list', async () => {
    const answer = deferred();
    fakeBridge({ find_large_files_with_progress_cmd: () => answer.promise });
    await openTab();
    await userEvent.click(screen.getByTestId('large-files-search'));
    expect(screen.getByText('Recherche de fichiers volumineux...')).toBeInTheDocument();
    expect(screen.getByTestId('large-files-search')).toBeDisabled();
    await userEvent.click(screen.getByTestId('large-files-stop'));
    expect(screen.queryByTestId('progress-ring')).toBeNull();
    await act(async () => answer.resolve([B]));
    expect(rowPaths()).toEqual([B.path]);
  });
});
