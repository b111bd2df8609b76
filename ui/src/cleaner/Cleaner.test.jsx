import { describe, expect, it, vi } from 'vitest';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Cleaner } from './Cleaner.jsx';
import { readHandedFiles } from './largeFiles.js';
import { App } from '../App.jsx';
import { deferred, fakeBridge } from '../test/fakeBridge.js';
import { CLEANER_LIST, cleanerScan, manyFiles, runningNote } from '../test/cleanScan.js';

const FIREFOX = '/home/u/.cache/mozilla/firefox/abcd.default-release/cache2/entries/8F3A0B1C2D4E5F60718293A4B5C6D7E8F9';
const SCAN_APPS = {
  firefox: { cache: [[FIREFOX, 4096]] },
  thumbnails: {
    cache: [
      ['/home/u/.cache/thumbnails/normal/a.png', 1024],
      ['/home/u/.cache/thumbnails/normal/b.png', 2048],
    ],
  },
  other_logs: { logs: [['/home/u/.local/state/app/run.log', 512]] },
};
const SCAN = cleanerScan(SCAN_APPS);

const CLEANED = (files, bytes, cleaners = []) => ({
  id: 'x',
  operation: 'clean_cleaners',
  files_deleted: files,
  space_freed: bytes,
  timestamp: '2026-01-01T00:00:00Z',
  status: 'completed',
  cleaners,
  notes: [],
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
    clean_cleaners_cmd: answer,
    find_large_files_with_progress_cmd: answer,
  });
  return { bridge, pending, last: () => pending[pending.length - 1] };
}

async function scanned(result = SCAN, commands = {}) {
  const bridge = fakeBridge({ scan_for_cleaning_cmd: () => result, ...commands });
  render(<Cleaner />);
  await userEvent.click(screen.getByTestId('cleaner-scan'));
  await screen.findByTestId('cleaner-totals');
  return bridge;
}

const caption = (id) =>
  `${screen.getByTestId(`application-count-${id}`).textContent} • ${screen.getByTestId(`application-size-${id}`).textContent}`;
// A cleaning call reads as "clean:<ids>", so what was asked for shows.
const commands = (bridge) =>
  bridge.calls.map((call) => (call.cmd === 'clean_cleaners_cmd' ? `clean:${call.args.ids.join(',')}` : call.cmd));

describe('cleaner, system tab', () => {
  it('starts on the scan card, then shows each group with its applications, sizes and ticks', async () => {
    fakeBridge({ scan_for_cleaning_cmd: () => SCAN });
    render(<Cleaner />);
    expect(screen.getByText('Nettoyeur')).toBeInTheDocument();
    expect(screen.getByText('Analyser le PC')).toBeInTheDocument();
    await userEvent.click(screen.getByTestId('cleaner-scan'));
    await screen.findByText('Résultats du scan');

    expect(screen.getByTestId('cleaner-found')).toHaveTextContent('Trouvé : 4 fichiers • 7.5 KB');
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('4 fichiers • 7.5 KB à libérer');
    expect(
      [...document.querySelectorAll('[data-testid^="group-"]')].map((group) => [
        within(group).getByRole('heading').textContent,
        [...group.querySelectorAll('label')].map((label) => label.textContent),
      ]),
    ).toEqual([
      ['Navigateurs', ['Firefox']],
      ['Bureau', ['Vignettes']],
      ['Système', ['Autres journaux']],
    ]);
    expect(['firefox', 'thumbnails', 'other_logs'].map(caption)).toEqual(['1 • 4 KB', '2 • 3 KB', '1 • 512 B']);
    for (const id of ['firefox', 'thumbnails', 'other_logs']) {
      expect(
        screen.getByRole('checkbox', {
          name: screen.getByTestId(`application-${id}`).querySelector('label').textContent,
        }),
      ).toBeChecked();
    }
  });

  it('the figure to free follows the ticks, and with every box unticked there is nothing to free and nothing runs', async () => {
    const bridge = await scanned();
    await userEvent.click(screen.getByTestId('application-check-thumbnails'));
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('2 fichiers • 4.5 KB à libérer');
    for (const id of ['firefox', 'other_logs']) await userEvent.click(screen.getByTestId(`application-check-${id}`));
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('Rien de coché : rien à libérer');
    expect(screen.getByTestId('cleaner-totals')).not.toHaveTextContent(/\d/);
    // What the scan found is still said, as found, not as to free.
    expect(screen.getByTestId('cleaner-found')).toHaveTextContent('4 fichiers');
    await userEvent.click(screen.getByTestId('clean-all'));
    expect(screen.getByTestId('cleaner-error')).toHaveTextContent('Cochez au moins une application à nettoyer');
    expect(screen.queryByTestId('clean-confirmation')).toBeNull();
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd']);
  });

  it('ticked applications that hold nothing ask nothing and call nothing', async () => {
    const bridge = await scanned(cleanerScan({ thumbnails: { cache: [] }, other_logs: { logs: [] } }));
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('0 fichiers • 0 B à libérer');
    await userEvent.click(screen.getByTestId('clean-all'));
    expect(screen.getByTestId('cleaner-error')).toHaveTextContent(
      'Les applications cochées ne contiennent aucun fichier à nettoyer',
    );
    expect(screen.queryByTestId('clean-confirmation')).toBeNull();
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd']);
  });

  it('a file two applications list is counted once, under the first ticked one, and the figures add up', async () => {
    const shared = '/home/u/.cache/shared/blob.bin';
    await scanned(
      cleanerScan({
        thumbnails: { cache: [[shared, 1000]] },
        other_caches: {
          cache: [
            [shared, 1000],
            ['/home/u/.cache/x/other.bin', 24],
          ],
        },
      }),
    );
    expect(caption('thumbnails')).toBe('1 • 1000 B');
    expect(caption('other_caches')).toBe('1 • 24 B');
    expect(screen.getByTestId('application-shared-other_caches')).toHaveTextContent('1 déjà comptés plus haut');
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('2 fichiers • 1 KB à libérer');
    await userEvent.click(screen.getByTestId('application-check-thumbnails'));
    expect(caption('other_caches')).toBe('2 • 1 KB');
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('2 fichiers • 1 KB à libérer');
    await userEvent.click(screen.getByTestId('application-check-other_caches'));
    await userEvent.click(screen.getByTestId('application-check-thumbnails'));
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('1 fichiers • 1000 B à libérer');
  });

  it.each([
    ['fr', 'Firefox est ouvert : fermez-le pour nettoyer son cache', "Demande l'administrateur"],
    ['en', 'Firefox is running: close it to clean its cache', 'Needs the administrator'],
  ])(
    '(%s) a running application shows its note and one of the administrator a lock: neither can be ticked',
    async (language, note, root) => {
      localStorage.setItem('appLanguage', language);
      const bridge = await scanned(
        cleanerScan(
          {
            firefox: { cache: [[FIREFOX, 4096]] },
            apt: { archives: [['/var/cache/apt/archives/x.deb', 10_000]] },
            other_logs: { logs: [['/l/a.log', 100]] },
          },
          {
            running: ['firefox'],
            notes: [
              runningNote(
                'firefox',
                'Firefox est ouvert : fermez-le pour nettoyer son cache',
                'Firefox is running: close it to clean its cache',
              ),
            ],
          },
        ),
        { clean_cleaners_cmd: () => CLEANED(1, 100) },
      );
      for (const id of ['firefox', 'apt']) {
        const box = screen.getByTestId(`application-check-${id}`);
        expect(box).toBeDisabled();
        expect(box).not.toBeChecked();
      }
      expect(screen.getByTestId('application-note-firefox')).toHaveTextContent(note);
      expect(screen.getByTestId('application-check-firefox')).toHaveAccessibleDescription(note);
      expect(screen.getByTestId('application-needs-root-apt')).toHaveTextContent(root);
      expect(screen.getByTestId('application-check-apt')).toHaveAccessibleDescription(root);
      expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('100 B');
      await userEvent.click(screen.getByTestId('clean-all'));
      await userEvent.click(screen.getByTestId('clean-confirm'));
      await screen.findByTestId('clean-report');
      expect(commands(bridge)).toContain('clean:other_logs');
    },
  );

  it('cleans the ticked applications in one call, says what the core freed and left, then scans again', async () => {
    const { bridge, pending, last } = queuedBridge();
    render(<Cleaner />);
    await userEvent.click(screen.getByTestId('cleaner-scan'));
    await act(async () => last().resolve(SCAN));
    await userEvent.click(screen.getByTestId('application-check-other_logs'));
    await userEvent.click(screen.getByTestId('clean-all'));
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd']);
    await userEvent.click(screen.getByTestId('clean-confirm'));

    expect(screen.getByTestId('clean-all')).toBeDisabled();
    expect(screen.getByTestId('clean-all')).toHaveTextContent('Nettoyage...');
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd', 'clean:firefox,thumbnails']);
    await act(async () =>
      last().resolve({
        ...CLEANED(2, 3072, [
          { id: 'firefox', files_deleted: 0, space_freed: 0, skipped: 'running' },
          { id: 'thumbnails', files_deleted: 2, space_freed: 3072, skipped: '' },
        ]),
        notes: [runningNote('firefox', 'Firefox est ouvert : fermez-le', 'Firefox is running: close it')],
      }),
    );
    // The figures are measured again once the run is over.
    expect(commands(bridge).slice(1)).toEqual(['clean:firefox,thumbnails', 'scan_for_cleaning_cmd']);
    await act(async () => last().resolve(cleanerScan({ firefox: { cache: [[FIREFOX, 4096]] } })));
    expect(pending).toHaveLength(3);

    expect(screen.getByTestId('clean-all')).toBeEnabled();
    const report = screen.getByTestId('clean-report');
    expect(report).toHaveTextContent('Nettoyage terminé : 2 fichiers supprimés • 3 KB libérés');
    expect(report).toHaveTextContent('Vignettes');
    expect(screen.getByTestId('clean-report-skipped-firefox')).toHaveTextContent(
      "Firefox n'a pas été nettoyé : il est ouvert",
    );
    expect(report).toHaveTextContent('Firefox est ouvert : fermez-le');
    expect(caption('firefox')).toBe('1 • 4 KB');
  });

  it('a run that cleaned nothing does not say done', async () => {
    await scanned(SCAN, {
      clean_cleaners_cmd: () =>
        CLEANED(0, 0, [{ id: 'thumbnails', files_deleted: 0, space_freed: 0, skipped: 'running' }]),
    });
    await userEvent.click(screen.getByTestId('clean-all'));
    await userEvent.click(screen.getByTestId('clean-confirm'));
    const report = await screen.findByTestId('clean-report');
    expect(report).toHaveTextContent("Rien n'a été nettoyé");
    expect(report).not.toHaveTextContent('terminé');
  });

  it('a failed run shows the core text after the scan that follows it', async () => {
    const bridge = await scanned(SCAN, {
      clean_cleaners_cmd: () => {
        throw 'identifiant inconnu : firefox';
      },
    });
    await userEvent.click(screen.getByTestId('clean-all'));
    await userEvent.click(screen.getByTestId('clean-confirm'));
    expect(await screen.findByTestId('cleaner-error')).toHaveTextContent('Erreur : identifiant inconnu : firefox');
    expect(commands(bridge)).toEqual([
      'scan_for_cleaning_cmd',
      'clean:firefox,thumbnails,other_logs',
      'scan_for_cleaning_cmd',
    ]);
    expect(screen.queryByTestId('clean-report')).toBeNull();
  });

  it('keeps the ticks across re-scans and leaves a newly found application unticked', async () => {
    let answer = SCAN;
    await scanned(SCAN, { scan_for_cleaning_cmd: () => answer });
    await userEvent.click(screen.getByTestId('application-check-firefox'));
    answer = cleanerScan({
      firefox: { cache: [[FIREFOX, 1]] },
      spotify: { cache: [['/home/u/.cache/spotify/Data/x', 9]] },
      other_logs: { logs: [['/l/a.log', 100]] },
    });
    await userEvent.click(screen.getByTestId('cleaner-rescan'));
    await screen.findByTestId('application-spotify');

    expect(screen.getByTestId('application-check-firefox')).not.toBeChecked();
    expect(screen.getByTestId('application-check-spotify')).not.toBeChecked();
    expect(screen.getByTestId('application-check-other_logs')).toBeChecked();
    expect(caption('firefox')).toBe('1 • 1 B');
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('1 fichiers • 100 B à libérer');
  });

  it('shows the notes that concern no one application, in the page language', async () => {
    localStorage.setItem('appLanguage', 'en');
    const broken = {
      code: 'definition_refused',
      fr: 'mine.json écarté : clé inconnue',
      en: 'mine.json left out: unknown key',
    };
    await scanned(SCAN, { list_cleaners_cmd: () => ({ ...CLEANER_LIST, notes: [broken] }) });
    expect(screen.getByTestId('cleaner-notes')).toHaveTextContent('mine.json left out: unknown key');
  });

  it('when the definitions cannot be read, says so and never that nothing was found', async () => {
    await scanned(SCAN, {
      list_cleaners_cmd: () => {
        throw 'command list_cleaners_cmd not found';
      },
    });
    expect(screen.getByTestId('cleaner-error')).toHaveTextContent('command list_cleaners_cmd not found');
    expect(screen.queryByTestId('cleaner-none-found')).toBeNull();
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('Rien de coché : rien à libérer');
  });

  it('an application the definitions do not name is neither shown nor cleaned', async () => {
    const bridge = await scanned(
      cleanerScan({ mystery: { cache: [['/m/x', 5]] }, other_logs: { logs: [['/l/a.log', 1]] } }),
      {
        clean_cleaners_cmd: () => CLEANED(1, 1),
      },
    );
    expect(screen.queryByTestId('application-mystery')).toBeNull();
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('1 fichiers • 1 B');
    await userEvent.click(screen.getByTestId('clean-all'));
    await userEvent.click(screen.getByTestId('clean-confirm'));
    await screen.findByTestId('clean-report');
    expect(commands(bridge)).toContain('clean:other_logs');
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
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('4 fichiers');
  });

  it('a scan started after a stopped one keeps the ring until its own answer', async () => {
    const { pending } = queuedBridge();
    render(<Cleaner />);
    await userEvent.click(screen.getByTestId('cleaner-scan'));
    await userEvent.click(screen.getByTestId('cleaner-stop'));
    await userEvent.click(screen.getByTestId('cleaner-scan'));
    await act(async () => pending[0].resolve(SCAN));
    expect(screen.getByTestId('progress-ring')).toBeInTheDocument();
    await act(async () => pending[1].resolve(cleanerScan({ other_logs: { logs: [['/l/x.log', 7]] } })));
    expect(screen.queryByTestId('progress-ring')).toBeNull();
    expect(caption('other_logs')).toBe('1 • 7 B');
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

  it('details list the rows and files of one application without toggling its box, long paths cut in the middle', async () => {
    await scanned(
      cleanerScan({
        firefox: { cache: [[FIREFOX, 4096]], crash_reports: [['/home/u/.mozilla/firefox/Crash Reports/a.dmp', 10]] },
      }),
    );
    await userEvent.click(screen.getByTestId('application-details-firefox'));
    const panel = screen.getByTestId('application-details-panel');
    expect(panel).toHaveAccessibleName('Firefox - Détails');
    expect(within(panel).getByTestId('application-details-rows')).toHaveTextContent(
      'Cache1 fichiers • 4 KBRapports de plantage1 fichiers • 10 B',
    );
    const rows = within(panel).getAllByTestId('details-row');
    const shownPath = rows[0].querySelector('[title]');
    expect(shownPath).toHaveAttribute('title', FIREFOX);
    expect(shownPath.textContent).toMatch(/^\/home\/u\/.*…\/8F3A0B1C2D4E5F60718293A4B5C6D7E8F9$/);
    expect(shownPath.textContent.length).toBeLessThan(FIREFOX.length);
    expect(rows[1]).toHaveTextContent('/home/u/.mozilla/firefox/Crash Reports/a.dmp10 B');
    expect(screen.getByTestId('application-check-firefox')).toBeChecked();

    await userEvent.click(screen.getByText('Fermer'));
    expect(screen.queryByTestId('application-details-panel')).toBeNull();
    await userEvent.click(screen.getByTestId('application-details-firefox'));
    await userEvent.click(screen.getByTestId('application-details-panel-overlay'));
    expect(screen.queryByTestId('application-details-panel')).toBeNull();
  });

  it('the details of a 100,000-file application mount only the rows in view and follow the scroll', async () => {
    await scanned(cleanerScan({ other_caches: { cache: manyFiles(100_000) } }));
    expect(caption('other_caches')).toBe('100\u202f000 • 390.63 MB');
    await userEvent.click(screen.getByTestId('application-details-other_caches'));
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
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('4 fichiers');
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
    expect(screen.getByTestId('cleaner-totals')).toHaveTextContent('4 files • 7.5 KB to free');
    expect(screen.getByTestId('application-thumbnails')).toHaveTextContent('Thumbnails');
    expect(screen.getByTestId('group-desktop')).toHaveTextContent('Desktop');
  });
});

describe('cleaning asks first', () => {
  const cleaners = { clean_cleaners_cmd: ({ ids }) => CLEANED(ids.length, 1024) };

  it('with safe mode on (the default), deletes nothing until safe mode is turned off by the click', async () => {
    const bridge = await scanned(SCAN, cleaners);
    await userEvent.click(screen.getByTestId('clean-all'));
    expect(screen.getByTestId('clean-confirmation-sentence')).toHaveTextContent(
      'Supprimer 4 fichiers (7.5 KB) ? Cette action est définitive.',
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
    expect(commands(bridge)).toContain('clean:firefox,thumbnails,other_logs');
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

  it.each([
    [
      'fr',
      ['firefox', 'thumbnails'],
      'Supprimer 3 fichiers (7 KB) ? Cette action est définitive.',
      'Firefox, Vignettes',
    ],
    [
      'en',
      ['firefox', 'thumbnails', 'vscode', 'spotify', 'other_logs'],
      'Delete 6 files (7.57 KB)? This cannot be undone.',
      'Firefox, Visual Studio Code, Spotify and 2 more',
    ],
  ])(
    '(%s) names the applications that go, the first few and how many more, with the size',
    async (language, ticked, sentence, names) => {
      localStorage.setItem('appLanguage', language);
      await scanned(
        cleanerScan({
          ...SCAN_APPS,
          vscode: { cache: [['/home/u/.config/Code/Cache/a', 40]] },
          spotify: { cache: [['/home/u/.cache/spotify/Data/b', 30]] },
        }),
      );
      for (const id of ['firefox', 'thumbnails', 'vscode', 'spotify', 'other_logs']) {
        if (!ticked.includes(id)) await userEvent.click(screen.getByTestId(`application-check-${id}`));
      }
      await userEvent.click(screen.getByTestId('clean-all'));
      expect(screen.getByTestId('clean-confirmation-sentence')).toHaveTextContent(sentence);
      expect(screen.getByTestId('clean-confirmation-names')).toHaveTextContent(names);
    },
  );

  it('a file just put on the keep list leaves the question and the figures', async () => {
    let keepList = [];
    await scanned(SCAN, {
      get_keep_list_cmd: () => ({ entries: keepList }),
      set_keep_list_cmd: ({ entries }) => {
        keepList = entries;
        return { entries };
      },
    });
    await userEvent.click(screen.getByTestId('application-details-thumbnails'));
    await userEvent.click(screen.getByTestId('details-keep-1'));
    await screen.findByText('Conservé');
    expect(keepList).toEqual(['/home/u/.cache/thumbnails/normal/b.png']);
    await userEvent.click(screen.getByTestId('details-close'));
    expect(caption('thumbnails')).toBe('1 • 1 KB');
    await userEvent.click(screen.getByTestId('clean-all'));
    expect(screen.getByTestId('clean-confirmation-sentence')).toHaveTextContent(
      'Supprimer 3 fichiers (5.5 KB) ? Cette action est définitive.',
    );
  });
});
