import { describe, expect, it, vi } from 'vitest';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { DiskMap } from './DiskMap.jsx';
import { Cleaner } from '../cleaner/Cleaner.jsx';
import { deferred, fakeBridge } from '../test/fakeBridge.js';
import { CANCELLED } from '../frame/outcomes.js';

const MB = 1024 ** 2;
const file = (name, mb) => ({
  name,
  kind: 'file',
  size: mb * MB,
  apparent_size: mb * MB,
  files: 1,
  folders: 0,
  children: null,
});
const folder = (name, children) => ({
  name,
  kind: 'folder',
  size: (children ?? []).reduce((sum, c) => sum + c.size, 0) || 40 * MB,
  apparent_size: 0,
  files: 3,
  folders: 1,
  children,
});

// Videos holds its children; Projects was below the levels returned and needs its own call.
const TREE = folder('/home/u', [
  folder('Videos', [file('film.mkv', 700), file('clip.mp4', 100)]),
  folder('Projects', null),
  file('disk.iso', 300),
]);
const PROJECTS = folder('/home/u/Projects', [file('build.tar', 30), file('notes.txt', 10)]);

function core(answers = {}) {
  return fakeBridge({
    disk_map_cmd: ({ rootPath }) =>
      answers[rootPath ?? 'home'] ?? { root_path: rootPath ?? '/home/u', unreadable: 2, tree: TREE },
    cancel_disk_map_cmd: () => true,
    ...answers.commands,
  });
}

const tiles = () => screen.queryAllByTestId('diskmap-tile').map((tile) => tile.dataset.name);
const crumbs = () => screen.queryAllByTestId('diskmap-crumb').map((crumb) => crumb.textContent);

async function scan() {
  await userEvent.click(screen.getByTestId('diskmap-scan'));
  await screen.findByTestId('diskmap-treemap');
}

describe('disk map screen', () => {
  it('maps the home folder, enters folders from the answer or with a new call, and goes back up', async () => {
    const bridge = core({ '/home/u/Projects': { root_path: '/home/u/Projects', unreadable: 0, tree: PROJECTS } });
    render(<DiskMap />);
    await scan();
    expect(bridge.calls).toEqual([{ cmd: 'disk_map_cmd', args: {} }]);
    expect(tiles()).toEqual(['Videos', 'disk.iso', 'Projects']);
    expect(screen.getByTestId('diskmap-summary')).toHaveTextContent("2 dossiers n'ont pas pu être lus");
    const list = within(screen.getByTestId('diskmap-largest'));
    expect(list.getAllByTestId('diskmap-largest-row').map((row) => row.textContent)).toEqual([
      expect.stringContaining('Videos'),
      expect.stringContaining('disk.iso'),
      expect.stringContaining('Projects'),
    ]);

    // The focus goes with the person into the folder and back out, never to the page's body.
    expect(screen.getByTestId('diskmap-level-heading')).not.toHaveFocus();
    await userEvent.click(screen.getByRole('button', { name: /^Videos/ }));
    expect(tiles()).toEqual(['film.mkv', 'clip.mp4']);
    expect(crumbs()).toEqual(['/home/u', 'Videos']);
    expect(bridge.calls).toHaveLength(1);
    expect(screen.getByTestId('diskmap-level-heading')).toHaveFocus();
    expect(screen.getByTestId('diskmap-level-heading')).toHaveTextContent(/^Videos$/);

    await userEvent.click(screen.getByTestId('diskmap-up'));
    expect(screen.getByTestId('diskmap-level-heading')).toHaveFocus();
    expect(screen.getByTestId('diskmap-level-heading')).toHaveTextContent(/^\/home\/u$/);
    await userEvent.click(screen.getByRole('button', { name: /^Projects/ }));
    await screen.findByRole('button', { name: /^build\.tar/ });
    expect(bridge.calls[1]).toEqual({ cmd: 'disk_map_cmd', args: { rootPath: '/home/u/Projects' } });
    expect(crumbs()).toEqual(['/home/u', 'Projects']);

    await userEvent.click(screen.getAllByTestId('diskmap-crumb')[0]);
    expect(tiles()).toEqual(['Videos', 'disk.iso', 'Projects']);
  });

  it('shows the walk as it goes and stops it without an error', async () => {
    const answer = deferred();
    const bridge = core({ commands: { disk_map_cmd: () => answer.promise } });
    render(<DiskMap />);
    await userEvent.click(screen.getByTestId('diskmap-scan'));
    act(() => bridge.emit('disk-map-progress', { entries: 1234, bytes: 3 * MB, currentFolder: '/home/u/.cache' }));
    expect(screen.getByTestId('diskmap-progress-figures')).toHaveTextContent('1234 éléments · 3 MB · /home/u/.cache');

    await userEvent.click(screen.getByTestId('diskmap-stop'));
    expect(bridge.calls.map((call) => call.cmd)).toEqual(['disk_map_cmd', 'cancel_disk_map_cmd']);
    await act(async () => answer.resolve({ root_path: '/home/u', status: CANCELLED, unreadable: 0, tree: null }));
    expect(screen.queryByTestId('diskmap-progress')).toBeNull();
    expect(screen.queryByTestId('diskmap-error')).toBeNull();
    expect(screen.getByTestId('diskmap-scan')).toBeEnabled();
  });

  it('takes a map stopped from elsewhere by its status, whatever the words of the language', async () => {
    core({
      commands: { disk_map_cmd: () => ({ root_path: '/home/u', status: CANCELLED, unreadable: 0, tree: null }) },
    });
    render(<DiskMap />);
    await userEvent.click(screen.getByTestId('diskmap-scan'));
    await act(async () => {});
    expect(screen.getByTestId('diskmap-scan')).toBeEnabled();
    expect(screen.queryByTestId('diskmap-treemap')).toBeNull();
    expect(screen.queryByTestId('diskmap-error')).toBeNull();
  });

  it('shows the core error text', async () => {
    core({
      commands: {
        disk_map_cmd: () => {
          throw "Impossible d'ouvrir le dossier /home/u";
        },
      },
    });
    render(<DiskMap />);
    await userEvent.click(screen.getByTestId('diskmap-scan'));
    expect(await screen.findByTestId('diskmap-error')).toHaveTextContent("Impossible d'ouvrir le dossier /home/u");
  });

  it('asks the core to show entries in the file manager, and sends files to the large-file tab', async () => {
    const bridge = core({
      commands: { find_large_files_with_progress_cmd: () => [], show_in_file_manager_cmd: () => true },
    });
    const navigate = vi.fn();
    render(<DiskMap onNavigate={navigate} />);
    await scan();
    const open = screen.getAllByTestId('diskmap-open');
    await userEvent.click(open[0]);
    await userEvent.click(open[1]);
    expect(bridge.calls.slice(1)).toEqual([
      { cmd: 'show_in_file_manager_cmd', args: { path: '/home/u/Videos' } },
      { cmd: 'show_in_file_manager_cmd', args: { path: '/home/u/disk.iso' } },
    ]);
    expect(screen.getAllByTestId('diskmap-send')).toHaveLength(1);

    await userEvent.click(screen.getByTestId('diskmap-send'));
    expect(navigate).toHaveBeenCalledWith('cleaner');
    render(<Cleaner />);
    expect(screen.getByTestId('cleaner-tab-large-files')).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByTestId('large-file-row-0')).toHaveAttribute('data-path', '/home/u/disk.iso');
    expect(screen.getByTestId('large-file-size-0')).toHaveTextContent('300.00 MB');
  });
});

describe('the map', () => {
  it('gives each folder a colour of its own, the same in the list, and names tiles by what they show', async () => {
    const home = folder('/home/u', [
      folder('Videos', [file('film.mkv', 700)]),
      folder('Music', [file('song.flac', 400)]),
      folder('Code', [file('a.tar', 200)]),
      file('disk.iso', 300),
    ]);
    core({ home: { root_path: '/home/u', unreadable: 0, tree: home } });
    render(<DiskMap />);
    await scan();
    const colour = (element) => [...element.classList].find((name) => name.startsWith('bg-'));
    const byName = Object.fromEntries(
      screen.getAllByTestId('diskmap-tile').map((tile) => [tile.dataset.name, colour(tile)]),
    );
    expect(new Set([byName.Videos, byName.Music, byName.Code]).size).toBe(3);
    const swatch = within(screen.getAllByTestId('diskmap-largest-row')[0]).getByText('', {
      selector: 'span.rounded-sm',
    });
    expect(colour(swatch)).toBe(byName.Videos);
    // The name read aloud starts with the text drawn on the tile.
    const videos = screen.getAllByTestId('diskmap-tile').find((tile) => tile.dataset.name === 'Videos');
    expect(videos).not.toHaveAttribute('aria-label');
    expect(videos.textContent).toMatch(/^Videos700 MB\(/);
  });

  it('shows on-disk sizes by default and apparent sizes on request, and says which', async () => {
    // A sparse image: 1 MB on disk, 2000 MB long; the folder beside it is what it seems.
    const sparse = { ...file('vm.img', 1), apparent_size: 2000 * MB };
    const tree = { ...folder('/home/u', [folder('Music', [file('a.flac', 50)]), sparse]), apparent_size: 2050 * MB };
    tree.children[0].apparent_size = 50 * MB;
    core({ home: { root_path: '/home/u', unreadable: 0, tree } });
    render(<DiskMap />);
    await scan();
    expect(tiles()).toEqual(['Music', 'vm.img']);
    expect(screen.getByTestId('diskmap-summary')).toHaveTextContent(/^51 MB sur le disque/);
    expect(screen.getByTestId('diskmap-sizes-disk')).toHaveAttribute('aria-pressed', 'true');

    await userEvent.click(screen.getByTestId('diskmap-sizes-apparent'));
    expect(tiles()).toEqual(['vm.img', 'Music']);
    expect(screen.getByTestId('diskmap-summary')).toHaveTextContent(/^2 GB apparentes/);
    expect(within(screen.getByTestId('diskmap-largest')).getAllByTestId('diskmap-largest-row')[0]).toHaveTextContent(
      'vm.img',
    );
    // Entering a folder and coming back keeps the choice, and the other one comes back whole.
    await userEvent.click(screen.getByTestId('diskmap-sizes-disk'));
    expect(tiles()).toEqual(['Music', 'vm.img']);
    expect(screen.getByTestId('diskmap-summary')).toHaveTextContent(/^51 MB sur le disque/);
  });
});

describe('disk map: earlier maps and opened scans', () => {
  const GB = 1024 ** 3;
  const grown = (node, growth) => ({ ...node, growth });

  it('says how much each folder grew since the last map, and orders by growth on request', async () => {
    const tree = grown(
      folder('/home/u', [
        grown(folder('Videos', [file('film.mkv', 700)]), 0),
        grown(folder('Photos', [file('trip.jpg', 200)]), GB),
        grown(folder('New', [file('n.bin', 50)]), null),
      ]),
      GB,
    );
    core({ home: { root_path: '/home/u', unreadable: 0, tree, previous: { time: '2025-12-14T10:00:00Z', size: 1 } } });
    render(<DiskMap />);
    await scan();
    expect(screen.getByTestId('diskmap-growth').textContent).toBe('+1 GB depuis le 14 décembre 2025');
    const rows = () => screen.getAllByTestId('diskmap-largest-row').map((row) => row.textContent);
    expect(rows()[0]).toMatch(/^Videos/);
    await userEvent.click(screen.getByTestId('diskmap-order-growth'));
    expect(rows().map((row) => row.split(/\d/)[0])).toEqual(['Photos', 'Videos', 'New']);
    expect(rows()[0]).toContain('+1 GB depuis le 14 décembre 2025');
    expect(rows()[2]).not.toContain('depuis');
  });

  it('says a first map is the first, with no order to choose', async () => {
    core({ home: { root_path: '/home/u', unreadable: 0, tree: TREE, previous: null } });
    render(<DiskMap />);
    await scan();
    expect(screen.getByTestId('diskmap-growth').textContent).toMatch(/Première carte/);
    expect(screen.queryByTestId('diskmap-order')).toBeNull();
  });

  it('opens a scan from a file, shows it for what it is, and never walks or acts on its paths', async () => {
    const imported = {
      root_path: '/srv/other',
      unreadable: 0,
      imported: true,
      previous: null,
      source: { program: 'ncdu', time: '2024-03-01T08:00:00Z', entries: 9 },
      tree: folder('/srv/other', [folder('data', null), file('dump.sql', 90)]),
    };
    const bridge = core({ commands: { import_disk_map_cmd: () => imported } });
    render(<DiskMap />);
    const bytes = new TextEncoder().encode('[1,2,{},[{"name":"/srv/other"}]]');
    await userEvent.upload(screen.getByTestId('diskmap-open-scan-file'), new File([bytes], 'scan.json'));
    await screen.findByTestId('diskmap-treemap');
    expect(bridge.calls).toEqual([
      { cmd: 'import_disk_map_cmd', args: { content: btoa('[1,2,{},[{"name":"/srv/other"}]]') } },
    ]);
    expect(screen.getByTestId('diskmap-imported').textContent).toContain('/srv/other');
    expect(screen.getByTestId('diskmap-imported').textContent).toContain('ncdu');
    expect(screen.queryAllByTestId('diskmap-open')).toEqual([]);
    expect(screen.queryAllByTestId('diskmap-send')).toEqual([]);
    expect(screen.queryByTestId('diskmap-growth')).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: /^data/ }));
    expect(bridge.calls).toHaveLength(1);
    await userEvent.click(screen.getByTestId('diskmap-scan'));
    await screen.findByTestId('diskmap-treemap');
    expect(bridge.calls[1]).toEqual({ cmd: 'disk_map_cmd', args: {} });
    expect(screen.queryByTestId('diskmap-imported')).toBeNull();
  });

  it('says why an opened file is refused', async () => {
    core({
      commands: {
        import_disk_map_cmd: () => {
          throw "Export ncdu refusé : nom d'entrée refusé (octet 40)";
        },
      },
    });
    render(<DiskMap />);
    await userEvent.upload(screen.getByTestId('diskmap-open-scan-file'), new File(['x'], 'bad.json'));
    expect((await screen.findByTestId('diskmap-error')).textContent).toContain("nom d'entrée refusé");
  });

  it('moves a file to the Trash or deletes it only after the question naming it, then maps again', async () => {
    const bridge = core({
      commands: {
        move_to_trash_cmd: () => ({ trashed: 1, size: 300 * MB, failed: [] }),
        delete_files_cmd: () => ({ deleted: 0, freed: 0 }),
      },
    });
    render(<DiskMap />);
    await scan();
    const iso = () =>
      screen.getAllByTestId('diskmap-largest-row').find((row) => row.textContent.startsWith('disk.iso'));
    expect(within(screen.getAllByTestId('diskmap-largest-row')[0]).queryByTestId('diskmap-trash')).toBeNull();

    await userEvent.click(within(iso()).getByTestId('diskmap-trash'));
    expect(screen.getByTestId('diskmap-confirmation-sentence').textContent).toContain('300 MB');
    expect(screen.getByTestId('diskmap-confirmation-path').textContent).toBe('/home/u/disk.iso');
    await userEvent.click(screen.getByTestId('diskmap-cancel'));
    expect(bridge.calls.map((call) => call.cmd)).toEqual(['disk_map_cmd']);

    await userEvent.click(within(iso()).getByTestId('diskmap-trash'));
    await userEvent.click(screen.getByTestId('diskmap-confirm'));
    expect((await screen.findByTestId('diskmap-notice')).textContent).toContain('/home/u/disk.iso');
    expect(bridge.calls.slice(1)).toEqual([
      { cmd: 'move_to_trash_cmd', args: { paths: ['/home/u/disk.iso'] } },
      { cmd: 'disk_map_cmd', args: { rootPath: '/home/u' } },
    ]);

    await userEvent.click(within(iso()).getByTestId('diskmap-delete'));
    await userEvent.click(screen.getByTestId('diskmap-confirm'));
    await screen.findByRole('alert');
    expect(screen.getByTestId('diskmap-notice').getAttribute('role')).toBe('alert');
  });
});
