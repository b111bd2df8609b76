import { describe, expect, it, vi } from 'vitest';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Cleaner } from './Cleaner.jsx';
import { readHandedFiles } from './largeFiles.js';
import { App } from '../App.jsx';
import { deferred, fakeBridge } from '../test/fakeBridge.js';
import { CATEGORY_ROWS, cleanScan, manyFiles } from '../test/cleanScan.js';

const SCAN = cleanScan({
  temp: [
    ['/tmp/a.tmp', 1024],
    ['/tmp/b.tmp', 2048],
  ],
  browser: [['/home/u/.cache/google-chrome/Default/Cache/f_1', 1024 ** 2]],
  logs: [['/home/u/.local/state/app/run.log', 512]],
  cache: [],
});

const CLEANED = (files, bytes) => ({
  id: 'x',
  operation: 'op',
  files_deleted: files,
  space_freed: bytes,
  timestamp: '2026-01-01T00:00:00Z',
  status: 'completed',
});

// Every command answers from a queue that the test settles by hand, so order can be checked.
function queuedBridge() {
  const pending = [];
  const answer = () => {
    const next = deferred();
    pending.push(next);
    return next.promise;
  };
  const bridge = fakeBridge({
    scan_for_cleaning_cmd: answer,
    clean_category_cmd: answer,
    find_large_files_with_progress_cmd: answer,
  });
  return { bridge, pending, last: () => pending[pending.length - 1] };
}

async function scanned(result = SCAN, commands = {}) {
  const bridge = fakeBridge({ scan_for_cleaning_cmd: () => result, ...commands });
  render(<Cleaner />);
  await userEvent.click(screen.getByTestId('cleaner-scan'));
  await screen.findByText('Résultats du scan');
  return bridge;
}

const caption = (name) =>
  `${screen.getByTestId(`category-count-${name}`).textContent} • ${screen.getByTestId(`category-size-${name}`).textContent}`;
// A cleaning call reads as "clean:<category>", so the order of categories shows.
const commands = (bridge) =>
  bridge.calls.map((call) => (call.cmd === 'clean_category_cmd' ? `clean:${call.args.category}` : call.cmd));

describe('cleaner, system tab', () => {
  it('starts on the scan card and shows the categories other than browser, with the whole scan in the header', async () => {
    fakeBridge({ scan_for_cleaning_cmd: () => SCAN });
    render(<Cleaner />);
    expect(screen.getByText('Nettoyeur')).toBeInTheDocument();
    expect(screen.getByText('Analyser le PC')).toBeInTheDocument();
    await userEvent.click(screen.getByTestId('cleaner-scan'));
    await screen.findByText('Résultats du scan');

    // The browser row is not shown here, so its file is not in the figure either.
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('3 fichiers • 3.5 KB à libérer');
    expect(screen.queryByTestId('category-browser')).toBeNull();
    expect(['temp', 'logs', 'cache'].map(caption)).toEqual(['2 • 3 KB', '1 • 512 B', '0 • 0 B']);
    expect(screen.getByTestId('category-temp')).toHaveTextContent('Fichiers temporaires');
    for (const name of ['temp', 'logs', 'cache']) expect(screen.getByTestId(`category-check-${name}`)).toBeChecked();
  });

  it('with every box unticked, "Tout Nettoyer" shows the selection message and calls nothing', async () => {
    const bridge = await scanned();
    for (const name of ['temp', 'logs', 'cache']) await userEvent.click(screen.getByTestId(`category-check-${name}`));
    await userEvent.click(screen.getByTestId('clean-all'));
    expect(screen.getByTestId('cleaner-error')).toHaveTextContent('Please select at least one category to clean');
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd']);
    expect(screen.getByTestId('clean-all')).toHaveTextContent('Tout Nettoyer');
    expect(screen.queryByTestId('clean-report')).toBeNull();
  });

  it('runs the ticked cleaners one after another in selection order and reports what they freed', async () => {
    const { bridge, pending, last } = queuedBridge();
    render(<Cleaner />);
    await userEvent.click(screen.getByTestId('cleaner-scan'));
    await act(async () => last().resolve(SCAN));
    await userEvent.click(screen.getByTestId('category-check-logs'));
    await userEvent.click(screen.getByTestId('category-check-logs'));
    await userEvent.click(screen.getByTestId('clean-all'));
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd']);
    await userEvent.click(screen.getByTestId('clean-confirm'));

    expect(screen.getByTestId('clean-all')).toBeDisabled();
    expect(screen.getByTestId('clean-all')).toHaveTextContent('Nettoyage...');
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd', 'clean:temp']);
    await act(async () => last().resolve(CLEANED(3, 2048)));
    expect(commands(bridge).slice(1)).toEqual(['clean:temp', 'clean:logs']);
    await act(async () => last().resolve(CLEANED(1, 1024)));
    await act(async () => last().resolve(CLEANED(0, 0)));
    // The figures are measured again once the run is over.
    expect(commands(bridge).slice(1)).toEqual(['clean:temp', 'clean:logs', 'clean:cache', 'scan_for_cleaning_cmd']);
    await act(async () => last().resolve(cleanScan({ temp: [['/tmp/kept.tmp', 10]] })));
    expect(pending).toHaveLength(5);

    expect(screen.getByTestId('clean-all')).toBeEnabled();
    expect(screen.getByTestId('clean-report-files')).toHaveTextContent('4');
    expect(screen.getByTestId('clean-report-size')).toHaveTextContent('3 KB');
    expect(caption('temp')).toBe('1 • 10 B');
  });

  it.each([
    ['a failure of an earlier category is cleared by the next one', 'logs', null],
    ['a failure of the last category stays on screen', 'cache', 'Error: Accès refusé'],
  ])('%s', async (_, failing, banner) => {
    const clean = (name) => () => {
      if (name === failing) throw 'Accès refusé';
      return CLEANED(1, 100);
    };
    const bridge = await scanned(SCAN, { clean_category_cmd: ({ category }) => clean(category)() });
    await userEvent.click(screen.getByTestId('clean-all'));
    await userEvent.click(screen.getByTestId('clean-confirm'));
    await screen.findByTestId('clean-report');
    expect(commands(bridge)).toHaveLength(5);
    if (banner) expect(screen.getByTestId('cleaner-error')).toHaveTextContent(banner);
    else expect(screen.queryByTestId('cleaner-error')).toBeNull();
    // Only the two cleaners that answered are counted.
    expect(screen.getByTestId('clean-report-files')).toHaveTextContent('2');
  });

  it('keeps the selection across re-scans and leaves a newly reported category unticked', async () => {
    let answer = SCAN;
    const thumbnails = { category: 'thumbnails', groups: ['system'], title_key: '', description_key: '' };
    await scanned(
      { ...SCAN },
      { scan_for_cleaning_cmd: () => answer, list_cleaning_categories_cmd: () => [...CATEGORY_ROWS, thumbnails] },
    );
    await userEvent.click(screen.getByTestId('category-check-temp'));
    answer = cleanScan({ temp: [['/tmp/c.tmp', 1]] }, ['temp', 'browser', 'thumbnails', 'logs', 'cache']);
    await userEvent.click(screen.getByTestId('cleaner-rescan'));
    await screen.findByTestId('category-thumbnails');

    expect(screen.getByTestId('category-check-temp')).not.toBeChecked();
    expect(screen.getByTestId('category-check-thumbnails')).not.toBeChecked();
    expect(screen.getByTestId('category-check-logs')).toBeChecked();
    expect(caption('temp')).toBe('1 • 1 B');
  });

  it('the stop button only ends the waiting view; the answer still shows when it comes', async () => {
    const { last } = queuedBridge();
    render(<Cleaner />);
    await userEvent.click(screen.getByTestId('cleaner-scan'));
    expect(screen.getByText('Analyse en cours...')).toBeInTheDocument();
    await userEvent.click(screen.getByTestId('cleaner-stop'));
    expect(screen.queryByTestId('progress-ring')).toBeNull();
    expect(screen.getByTestId('cleaner-scan')).toBeInTheDocument();

    await act(async () => last().resolve(SCAN));
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('3 fichiers');
  });

  it('a scan started after a stopped one keeps the ring until its own answer', async () => {
    const { pending } = queuedBridge();
    render(<Cleaner />);
    await userEvent.click(screen.getByTestId('cleaner-scan'));
    await userEvent.click(screen.getByTestId('cleaner-stop'));
    await userEvent.click(screen.getByTestId('cleaner-scan'));
    await act(async () => pending[0].resolve(SCAN));
    expect(screen.getByTestId('progress-ring')).toBeInTheDocument();
    await act(async () => pending[1].resolve(cleanScan({ logs: [['/l/x.log', 7]] })));
    expect(screen.queryByTestId('progress-ring')).toBeNull();
    expect(caption('logs')).toBe('1 • 7 B');
  });

  it('shows a scan failure above the earlier result', async () => {
    let fail = false;
    await scanned(SCAN, {
      scan_for_cleaning_cmd: () => {
        if (fail) throw 'Impossible de lire le dossier';
        return SCAN;
      },
    });
    fail = true;
    await userEvent.click(screen.getByTestId('cleaner-rescan'));
    expect(await screen.findByTestId('cleaner-error')).toHaveTextContent('Impossible de lire le dossier');
    expect(screen.getByText('Résultats du scan')).toBeInTheDocument();
  });

  it('details list the files of one category without toggling its box, and close inside or outside', async () => {
    await scanned();
    await userEvent.click(screen.getByTestId('category-details-temp'));
    const panel = screen.getByTestId('category-details-panel');
    expect(within(panel).getByText('Fichiers temporaires - Détails')).toBeInTheDocument();
    expect(
      within(panel)
        .getAllByTestId('details-row')
        .map((row) => row.textContent),
    ).toEqual(['/tmp/a.tmp1 KBToujours conserver', '/tmp/b.tmp2 KBToujours conserver']);
    expect(screen.getByTestId('category-check-temp')).toBeChecked();

    await userEvent.click(screen.getByText('Fermer'));
    expect(screen.queryByTestId('category-details-panel')).toBeNull();
    await userEvent.click(screen.getByTestId('category-details-logs'));
    await userEvent.click(
      within(screen.getByTestId('category-details-panel')).getByText('/home/u/.local/state/app/run.log'),
    );
    expect(screen.getByTestId('category-details-panel')).toBeInTheDocument();
    await userEvent.click(screen.getByTestId('category-details-panel-overlay'));
    expect(screen.queryByTestId('category-details-panel')).toBeNull();
  });

  it('the details of a 100,000-file category mount only the rows in view and follow the scroll', async () => {
    await scanned(cleanScan({ cache: manyFiles(100_000) }));
    expect(caption('cache')).toBe('100\u202f000 • 390.63 MB');
    await userEvent.click(screen.getByTestId('category-details-cache'));
    const list = screen.getByTestId('details-list');
    const rows = () => within(list).getAllByTestId('details-row');
    expect(rows().length).toBeLessThan(60);
    expect(rows()[0]).toHaveTextContent('file-0.tmp');

    list.scrollTop = 36 * 50_000;
    act(() => list.dispatchEvent(new Event('scroll')));
    expect(rows().length).toBeLessThan(60);
    expect(list).toHaveTextContent('file-50000.tmp');
    expect(list).not.toHaveTextContent('file-0.tmp');
  }, 20_000);
});

describe('cleaner tabs', () => {
  it('opens on the files the disk map handed over, even after a dropped first render, and only once', () => {
    fakeBridge({});
    sessionStorage.setItem('largeFileHandoff', JSON.stringify([{ path: '/home/u/disk.iso', size_mb: 300 }]));
    // A render React drops and starts again reads the hand-over a second time.
    expect(readHandedFiles()).toEqual(readHandedFiles());
    const { unmount } = render(<Cleaner />);
    expect(screen.getByTestId('cleaner-tab-large-files')).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByTestId('large-file-row-0')).toHaveAttribute('data-path', '/home/u/disk.iso');
    unmount();
    render(<Cleaner />);
    expect(screen.getByTestId('cleaner-tab-system')).toHaveAttribute('aria-selected', 'true');
  });

  it('keep both tabs state and let a scan go on while the other tab is shown', async () => {
    const { last } = queuedBridge();
    render(<Cleaner />);
    await userEvent.click(screen.getByTestId('cleaner-scan'));
    await userEvent.click(screen.getByTestId('cleaner-tab-large-files'));
    expect(screen.getByTestId('cleaner-tab-large-files')).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByTestId('large-files-search')).toHaveTextContent('Scanner les fichiers');
    await act(async () => last().resolve(SCAN));

    await userEvent.click(screen.getByTestId('large-files-search'));
    await act(async () => last().resolve([{ path: '/h/a.iso', size: 2e8, size_mb: 190.73, modified: '' }]));
    await userEvent.click(screen.getByTestId('cleaner-tab-system'));
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('3 fichiers');
    await userEvent.click(screen.getByTestId('cleaner-tab-large-files'));
    expect(screen.getByTestId('large-file-row-0')).toHaveTextContent('/h/a.iso');
  });

  it('start afresh when the section is left and entered again', async () => {
    fakeBridge({ scan_for_cleaning_cmd: () => SCAN, analyze_disk_cmd: () => new Promise(() => {}) });
    const error = vi.spyOn(console, 'error');
    render(<App />);
    await userEvent.click(screen.getByTestId('nav-cleaner'));
    await userEvent.click(await screen.findByTestId('cleaner-scan'));
    await screen.findByText('Résultats du scan');
    await userEvent.click(screen.getByTestId('nav-browser'));
    await userEvent.click(screen.getByTestId('nav-cleaner'));
    expect(screen.getByTestId('cleaner-scan')).toBeInTheDocument();
    expect(error).not.toHaveBeenCalled();
  });

  it('speaks English when English is chosen', async () => {
    localStorage.setItem('appLanguage', 'en');
    fakeBridge({ scan_for_cleaning_cmd: () => SCAN });
    render(<Cleaner />);
    expect(screen.getByText('Cleaner')).toBeInTheDocument();
    expect(screen.getByText('Analyze PC')).toBeInTheDocument();
    expect(screen.getByText('System Cleaning')).toBeInTheDocument();
    await userEvent.click(screen.getByTestId('cleaner-scan'));
    expect(await screen.findByText('Scan results')).toBeInTheDocument();
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('3 files • 3.5 KB to free');
    expect(screen.getByTestId('category-logs')).toHaveTextContent('Log files');
  });
});

describe('cleaning asks first', () => {
  const freed = { temp: CLEANED(2, 3072), logs: CLEANED(1, 512), cache: CLEANED(0, 0) };
  const cleaners = { clean_category_cmd: ({ category }) => freed[category] };

  it('with safe mode on (the default), deletes nothing until safe mode is turned off by the click', async () => {
    const bridge = await scanned(SCAN, cleaners);
    await userEvent.click(screen.getByTestId('clean-all'));
    expect(screen.getByTestId('clean-confirmation-sentence')).toHaveTextContent(
      'Supprimer 3 fichiers (3.5 KB) ? Cette action est définitive.',
    );
    expect(screen.getByTestId('safe-mode-note')).toHaveTextContent('Le mode sûr est activé');
    expect(screen.getByTestId('clean-confirm')).toHaveTextContent('Désactiver le mode sûr et supprimer');
    expect(screen.getByTestId('clean-cancel')).toHaveFocus();
    await userEvent.click(screen.getByTestId('clean-cancel'));
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd']);
    expect(localStorage.getItem('appSettings')).toBeNull();

    await userEvent.click(screen.getByTestId('clean-all'));
    await userEvent.click(screen.getByTestId('clean-confirm'));
    await screen.findByTestId('clean-report');
    expect(JSON.parse(localStorage.getItem('appSettings'))).toMatchObject({ safeMode: false, theme: 'dark' });
    expect(commands(bridge)).toContain('clean:temp');
  });

  it('with safe mode off, still asks, with the plain action', async () => {
    localStorage.setItem('appSettings', JSON.stringify({ theme: 'light', safeMode: false, language: 'fr' }));
    const bridge = await scanned(SCAN, cleaners);
    await userEvent.click(screen.getByTestId('clean-all'));
    expect(screen.queryByTestId('safe-mode-note')).toBeNull();
    expect(screen.getByTestId('clean-confirm')).toHaveTextContent('Tout Nettoyer');
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd']);
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByTestId('clean-confirmation')).toBeNull();
    expect(screen.getByTestId('clean-all')).toHaveFocus();
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd']);
  });
});
