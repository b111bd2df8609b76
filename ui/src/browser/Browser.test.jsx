import { describe, expect, it } from 'vitest';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Browser } from './Browser.jsx';
import { deferred, fakeBridge } from '../test/fakeBridge.js';
import { cleanerScan, runningNote } from '../test/cleanScan.js';

const KB = 1024;
const MB = 1024 * KB;
const CHROMIUM = '/home/u/.cache/chromium/Default/Cache/Cache_Data/f_000001';
const FIREFOX = '/home/u/.cache/mozilla/firefox/p.default/cache2/entries/A1';
const CRASH = '/home/u/.mozilla/firefox/Crash Reports/pending/x.dmp';
// The machine of the complaint: beside two browsers, a music player's 25 MB, pip's cache and the
// thumbnails, which this screen must never touch.
const APPS = {
  chromium: { cache: [[CHROMIUM, 3 * MB]] },
  firefox: { cache: [[FIREFOX, 512 * KB]], crash_reports: [[CRASH, 512 * KB]] },
  spotify: { cache: [['/home/u/.cache/spotify/Data/a.file', 25 * MB]] },
  other_caches: { cache: [['/home/u/.cache/pip/http/b', 2 * MB]] },
  thumbnails: { cache: [['/home/u/.cache/thumbnails/large/c.png', MB]] },
};
const SCAN = cleanerScan(APPS);
const EMPTIED = cleanerScan({ ...APPS, chromium: { cache: [] }, firefox: { cache: [], crash_reports: [] } });

const CLEANED = (ids, files, bytes) => ({
  id: 'x',
  operation: 'clean_cleaners',
  files_deleted: files,
  space_freed: bytes,
  timestamp: '2026-01-01T00:00:00Z',
  status: 'completed',
  cleaners: ids.map((id) => ({ id, files_deleted: 1, space_freed: KB, skipped: '' })),
  notes: [],
});

// The machine as the core sees it: each clean answers one file of a KB per application named.
function machine({ scans = [SCAN], failClean, failScan } = {}) {
  let next = 0;
  return fakeBridge({
    scan_for_cleaning_cmd: () => {
      if (failScan) throw failScan;
      return scans[Math.min(next++, scans.length - 1)];
    },
    clean_cleaners_cmd: ({ ids }) => {
      if (failClean) throw failClean;
      return CLEANED(ids, ids.length, ids.length * KB);
    },
  });
}

async function scanned() {
  render(<Browser />);
  await userEvent.click(screen.getByTestId('browser-scan'));
  await screen.findByText('Navigateurs détectés');
}

async function cleanOnce() {
  await userEvent.click(screen.getByTestId('browser-clean-all'));
  await userEvent.click(screen.getByTestId('browser-confirm'));
  await screen.findByText('Nettoyer tout');
}

const commands = (bridge) => bridge.calls.map((call) => call.cmd);
const cleanCalls = (bridge) =>
  bridge.calls.filter((call) => call.cmd === 'clean_cleaners_cmd').map((call) => call.args);
const figure = (id) =>
  `${screen.getByTestId(`browser-files-${id}`).textContent} • ${screen.getByTestId(`browser-size-${id}`).textContent}`;

describe('browser screen', () => {
  it('starts with the invitation and scans only when asked', () => {
    const bridge = machine();
    render(<Browser />);
    expect(screen.getByText('Nettoyage Navigateur')).toBeInTheDocument();
    expect(screen.getByText('Cliquez sur "Analyser les navigateurs" pour commencer')).toBeInTheDocument();
    expect(screen.queryByTestId('browser-clean-all')).toBeNull();
    expect(bridge.calls).toEqual([]);
  });

  it('shows the browsers found, each ticked with its figures, and a total that adds them up', async () => {
    machine();
    await scanned();
    expect([...document.querySelectorAll('[data-testid^="browser-card-"]')].map((card) => card.dataset.testid)).toEqual(
      ['browser-card-firefox', 'browser-card-chromium'],
    );
    expect(figure('firefox')).toBe('2 fichiers • 1 MB');
    expect(figure('chromium')).toBe('1 fichiers • 3 MB');
    expect(screen.getByTestId('browser-card-firefox')).toHaveTextContent('Cache, Rapports de plantage');
    expect(screen.getByTestId('browser-card-chromium').querySelector('.from-yellow-400')).not.toBeNull();
    expect(screen.getByTestId('browser-total-size')).toHaveTextContent('4 MB');
    expect(screen.getByTestId('browser-total-files')).toHaveTextContent('3 fichiers');
    expect(screen.getByTestId('browser-count')).toHaveTextContent('2');
    expect(screen.getByTestId('browser-history-count')).toHaveTextContent('0');
    expect(screen.getByRole('checkbox', { name: 'Firefox' })).toBeChecked();
    expect(screen.getByRole('checkbox', { name: 'Chromium' })).toBeChecked();

    await userEvent.click(screen.getByRole('checkbox', { name: 'Chromium' }));
    expect(screen.getByTestId('browser-total-size')).toHaveTextContent('1 MB');
    expect(screen.getByTestId('browser-total-files')).toHaveTextContent('2 fichiers');
    await userEvent.click(screen.getByRole('checkbox', { name: 'Firefox' }));
    expect(screen.getByTestId('browser-total-size')).toHaveTextContent('0 B');
    expect(screen.getByTestId('browser-total-files')).toHaveTextContent('0 fichiers');
  });

  it('a file listed twice is counted once, and the cards still add up to the total', async () => {
    const shared = '/home/u/.cache/mozilla/firefox/p.default/cache2/entries/shared';
    machine({
      scans: [
        cleanerScan({
          firefox: { cache: [[shared, MB]], crash_reports: [[shared, MB]] },
          chromium: { cache: [[shared, MB]] },
        }),
      ],
    });
    await scanned();
    expect(figure('firefox')).toBe('1 fichiers • 1 MB');
    expect(figure('chromium')).toBe('0 fichiers • 0 B');
    expect(screen.getByTestId('browser-total-size')).toHaveTextContent('1 MB');
    expect(screen.getByTestId('browser-total-files')).toHaveTextContent('1 fichiers');
  });

  it('asks first, naming the browsers and how much; the safe choice has the focus; "Annuler" deletes nothing', async () => {
    const bridge = machine();
    await scanned();
    await userEvent.click(screen.getByTestId('browser-clean-all'));
    const panel = screen.getByTestId('browser-confirmation');
    expect(panel).toHaveAccessibleName('Avertissement');
    expect(screen.getByTestId('browser-confirmation-sentence').textContent).toBe(
      'Supprimer 3 fichiers (4 MB) ? Cette action est définitive.',
    );
    expect(screen.getByTestId('browser-confirmation-names')).toHaveTextContent('Firefox, Chromium');
    expect(screen.getByTestId('browser-confirmation-parts')).toHaveTextContent(
      'Ce qui part : Cache, Rapports de plantage.',
    );
    // Only what the definitions take is named: nothing about cookies or being logged out.
    expect(panel).not.toHaveTextContent(/déconnecté|cookies|données de session/);
    expect(screen.getByTestId('browser-cancel')).toHaveFocus();

    await userEvent.click(screen.getByTestId('browser-cancel'));
    expect(screen.queryByTestId('browser-confirmation')).toBeNull();
    await userEvent.click(screen.getByTestId('browser-clean-all'));
    await userEvent.click(screen.getByTestId('browser-confirmation-overlay'));
    expect(screen.queryByTestId('browser-confirmation')).toBeNull();
    await userEvent.click(screen.getByTestId('browser-clean-all'));
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByTestId('browser-confirmation')).toBeNull();
    expect(screen.getByTestId('browser-clean-all')).toHaveFocus();
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd']);
  });

  it.each([
    ['both browsers', [], ['firefox', 'chromium']],
    ['Firefox only', ['chromium'], ['firefox']],
    ['Chromium only', ['firefox'], ['chromium']],
  ])(
    'cleans %s, never an application cache, records the run and scans again after the answer',
    async (_, unticked, ids) => {
      const cleaning = deferred();
      const bridge = fakeBridge({
        scan_for_cleaning_cmd: () => (bridge.calls.length > 1 ? EMPTIED : SCAN),
        clean_cleaners_cmd: () => cleaning.promise,
      });
      await scanned();
      for (const id of unticked) await userEvent.click(screen.getByTestId(`browser-check-${id}`));
      await userEvent.click(screen.getByTestId('browser-clean-all'));
      await userEvent.click(screen.getByTestId('browser-confirm'));
      expect(screen.queryByTestId('browser-confirmation')).toBeNull();
      expect(screen.getByTestId('browser-clean-all')).toHaveTextContent('Nettoyage...');
      expect(bridge.calls[1]).toEqual({ cmd: 'clean_cleaners_cmd', args: { ids } });
      expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd', 'clean_cleaners_cmd']);

      await act(async () => cleaning.resolve(CLEANED(ids, 3, 4 * MB)));
      expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd', 'clean_cleaners_cmd', 'scan_for_cleaning_cmd']);
      const entry = await screen.findByTestId('browser-history-entry-0');
      expect(entry).toHaveTextContent('Nettoyage navigateur');
      expect(entry).toHaveTextContent('3 fichiers • 4 MB libérés');
      expect(screen.getByTestId('browser-total-size')).toHaveTextContent('0 B');
      expect(screen.getByTestId('browser-history-count')).toHaveTextContent('1');
    },
  );

  it('with no browser ticked, says so and calls nothing', async () => {
    const bridge = machine();
    await scanned();
    for (const id of ['firefox', 'chromium']) await userEvent.click(screen.getByTestId(`browser-check-${id}`));
    await userEvent.click(screen.getByTestId('browser-clean-all'));
    expect(screen.getByTestId('browser-error')).toHaveTextContent('Cochez au moins un navigateur à nettoyer');
    expect(screen.queryByTestId('browser-confirmation')).toBeNull();
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd']);
  });

  it.each([
    [
      'fr',
      'Firefox est ouvert : fermez-le pour nettoyer son cache',
      "Chromium n'a pas été nettoyé : il est ouvert",
      'Chromium est ouvert : fermez-le pour nettoyer son cache',
    ],
    [
      'en',
      'Firefox is running: close it to clean its cache',
      'Chromium was not cleaned: it is running',
      'Chromium is running: close it to clean its cache',
    ],
  ])(
    '(%s) a running browser shows its note, cannot be ticked and is not sent',
    async (language, note, skipped, later) => {
      localStorage.setItem('appLanguage', language);
      const noteOf = (name) =>
        runningNote(
          name.toLowerCase(),
          `${name} est ouvert : fermez-le pour nettoyer son cache`,
          `${name} is running: close it to clean its cache`,
        );
      const bridge = fakeBridge({
        scan_for_cleaning_cmd: () => cleanerScan(APPS, { running: ['firefox'], notes: [noteOf('Firefox')] }),
        // Chromium was opened between the scan and the clean: the core leaves it and says so.
        clean_cleaners_cmd: () => ({
          ...CLEANED([], 0, 0),
          cleaners: [{ id: 'chromium', files_deleted: 0, space_freed: 0, skipped: 'running' }],
          notes: [noteOf('Chromium')],
        }),
      });
      render(<Browser />);
      await userEvent.click(screen.getByTestId('browser-scan'));
      await screen.findByTestId('browser-card-firefox');
      const box = screen.getByTestId('browser-check-firefox');
      expect(box).toBeDisabled();
      expect(box).not.toBeChecked();
      expect(box).toHaveAccessibleDescription(note);
      expect(screen.getByTestId('browser-total-size')).toHaveTextContent('3 MB');
      await userEvent.click(screen.getByTestId('browser-clean-all'));
      expect(screen.getByTestId('browser-confirmation-names')).toHaveTextContent(/^Chromium$/);
      await userEvent.click(screen.getByTestId('browser-confirm'));
      await screen.findByTestId('browser-history-entry-0');
      expect(cleanCalls(bridge)).toEqual([{ ids: ['chromium'] }]);
      expect(screen.getByTestId('clean-report-skipped-chromium')).toHaveTextContent(skipped);
      expect(screen.getByTestId('clean-report')).toHaveTextContent(later);
    },
  );

  it('a result without any browser says so and offers no cleaning', async () => {
    machine({ scans: [cleanerScan({ spotify: APPS.spotify })] });
    render(<Browser />);
    await userEvent.click(screen.getByTestId('browser-scan'));
    expect(await screen.findByText('Aucun cache de navigateur à nettoyer')).toBeInTheDocument();
    expect(screen.queryByTestId('browser-clean-all')).toBeNull();
  });

  it('when the definitions cannot be read, a scan says it failed rather than that there is no browser', async () => {
    fakeBridge({
      scan_for_cleaning_cmd: () => SCAN,
      list_cleaners_cmd: () => {
        throw 'command list_cleaners_cmd not found';
      },
    });
    render(<Browser />);
    await userEvent.click(screen.getByTestId('browser-scan'));
    expect(await screen.findByTestId('browser-error')).toHaveTextContent("L'analyse a échoué");
    expect(screen.queryByText('Aucun cache de navigateur à nettoyer')).toBeNull();
    expect(screen.queryByTestId('browser-clean-all')).toBeNull();
  });

  it('after six runs lists the newest five and counts six', async () => {
    let run = 0;
    fakeBridge({
      scan_for_cleaning_cmd: () => SCAN,
      clean_cleaners_cmd: ({ ids }) => {
        run += 1;
        return CLEANED(ids, run, run * KB);
      },
    });
    await scanned();
    for (let i = 0; i < 6; i++) await cleanOnce();
    expect(screen.getByTestId('browser-history-count')).toHaveTextContent('6');
    const entries = screen.getAllByTestId(/^browser-history-entry-/);
    expect(entries.map((e) => e.textContent.match(/(\d+) fichiers/)[1])).toEqual(['6', '5', '4', '3', '2']);
  });

  it.each([
    ['a failed scan', { failScan: 'Impossible de lire' }, 'scan', "L'analyse a échoué"],
    ['a failed clean', { failClean: 'identifiant inconnu : firefox' }, 'clean', 'Échec du nettoyage'],
  ])('%s shows its fixed text, not the core text', async (_, options, step, text) => {
    machine(options);
    if (step === 'clean') {
      await scanned();
      await cleanOnce();
    } else {
      render(<Browser />);
      await userEvent.click(screen.getByTestId('browser-scan'));
    }
    expect(await screen.findByTestId('browser-error')).toHaveTextContent(text);
    expect(screen.getByTestId('browser-error')).not.toHaveTextContent(/Impossible|identifiant/);
  });

  it('with browsers found but nothing in them, says there is nothing to delete', async () => {
    const bridge = machine({ scans: [EMPTIED] });
    await scanned();
    await userEvent.click(screen.getByTestId('browser-clean-all'));
    expect(screen.getByTestId('browser-error')).toHaveTextContent('Aucun fichier à nettoyer');
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd']);
  });

  it('the stop button ends the waiting view and the later answer is shown', async () => {
    const answer = deferred();
    fakeBridge({ scan_for_cleaning_cmd: () => answer.promise });
    render(<Browser />);
    await userEvent.click(screen.getByTestId('browser-scan'));
    expect(screen.getByText('Analyse des navigateurs en cours...')).toBeInTheDocument();
    expect(screen.getByTestId('browser-scan')).toHaveTextContent('Analyse en cours...');
    // The ring follows the core's report of each of its four categories, not a clock.
    expect(screen.getByTestId('progress-percent')).toHaveTextContent('0%');
    act(() => window.__brivantorEvent('clean-scan-progress', { category: 'temp', status: 'scanning' }));
    act(() => window.__brivantorEvent('clean-scan-progress', { category: 'temp', status: 'done', files: 1, space: 1 }));
    act(() => window.__brivantorEvent('clean-scan-progress', { category: 'browser', status: 'scanning' }));
    expect(screen.getByTestId('progress-percent')).toHaveTextContent('38%');
    expect(screen.getByText('Analyse des navigateurs en cours... Caches des navigateurs')).toBeInTheDocument();
    await userEvent.click(screen.getByTestId('browser-stop'));
    expect(screen.queryByTestId('progress-ring')).toBeNull();
    await act(async () => answer.resolve(SCAN));
    expect(screen.getByText('Navigateurs détectés')).toBeInTheDocument();
  });

  it('the ring counts the categories the core lists, not a fixed four', async () => {
    const answer = deferred();
    const five = ['temp', 'browser', 'logs', 'cache', 'thumbnails'].map((category) => ({
      category,
      groups: ['system'],
      title_key: '',
      description_key: '',
    }));
    fakeBridge({ scan_for_cleaning_cmd: () => answer.promise, list_cleaning_categories_cmd: () => five });
    render(<Browser />);
    await userEvent.click(screen.getByTestId('browser-scan'));
    act(() => window.__brivantorEvent('clean-scan-progress', { category: 'temp', status: 'done', files: 1, space: 1 }));
    expect(screen.getByTestId('progress-percent')).toHaveTextContent('20%');
  });

  it('a browser card opens the list of its files without toggling its box, closed by ✕', async () => {
    machine();
    await scanned();
    await userEvent.click(screen.getByTestId('browser-details-firefox'));
    const panel = screen.getByTestId('browser-details-panel');
    expect(
      within(panel)
        .getAllByTestId('details-row')
        .map((row) => row.textContent),
    ).toEqual([`${FIREFOX}512 KB`, `${CRASH}512 KB`]);
    expect(panel).toHaveAccessibleName('Firefox');
    expect(screen.getByTestId('browser-check-firefox')).toBeChecked();
    await userEvent.click(within(panel).getByRole('button', { name: 'Fermer' }));
    expect(screen.queryByTestId('browser-details-panel')).toBeNull();
  });
});
