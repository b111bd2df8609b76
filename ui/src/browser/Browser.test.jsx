import { describe, expect, it } from 'vitest';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Browser } from './Browser.jsx';
import { deferred, fakeBridge } from '../test/fakeBridge.js';
import { CATEGORY_ROWS, cleanScan } from '../test/cleanScan.js';

const KB = 1024;
const CHROME = '/home/u/.cache/google-chrome/Default/Cache/f_1';
const FIREFOX = '/home/u/.cache/mozilla/firefox/p.default/cache2/entries/A1';
const APP = '/home/u/.cache/someapp/cache.bin';
const SCAN = cleanScan({
  temp: [['/tmp/a.tmp', 10 * KB]],
  browser: [
    [CHROME, 512 * KB],
    [FIREFOX, 512 * KB],
  ],
  logs: [['/home/u/.local/state/x.log', KB]],
  // The core meets browser caches again under the application caches.
  cache: [
    [CHROME, 512 * KB],
    [APP, 1024 * KB],
  ],
});
const EMPTIED = cleanScan({ temp: [['/tmp/a.tmp', 10 * KB]] });

// The machine as the core sees it: each deletion answers the files and bytes it removed.
function machine({ scans = [SCAN], failDelete, failScan } = {}) {
  let next = 0;
  const bridge = fakeBridge({
    scan_for_cleaning_cmd: () => {
      if (failScan) throw failScan;
      return scans[Math.min(next++, scans.length - 1)];
    },
    delete_files_cmd: ({ paths }) => {
      if (failDelete) throw failDelete;
      return { deleted: paths.length, freed: paths.length * KB };
    },
  });
  return bridge;
}

async function scanned() {
  render(<Browser />);
  await userEvent.click(screen.getByTestId('browser-scan'));
  await screen.findByText('Catégories détectées');
}

async function cleanOnce() {
  await userEvent.click(screen.getByTestId('browser-clean-all'));
  await userEvent.click(screen.getByTestId('browser-confirm'));
  await screen.findByText('Nettoyer tout');
}

const commands = (bridge) => bridge.calls.map((call) => call.cmd);

describe('browser screen', () => {
  it('starts with the invitation and scans only when asked', () => {
    const bridge = machine();
    render(<Browser />);
    expect(screen.getByText('Nettoyage Navigateur')).toBeInTheDocument();
    expect(screen.getByText('Cliquez sur "Analyser les navigateurs" pour commencer')).toBeInTheDocument();
    expect(screen.queryByTestId('browser-clean-all')).toBeNull();
    expect(bridge.calls).toEqual([]);
  });

  it('shows the three cards and one coloured card per browser category', async () => {
    machine();
    await scanned();
    // The Chrome file met under both categories is one file: counted once.
    expect(screen.getByTestId('browser-total-size')).toHaveTextContent('2 MB');
    expect(screen.getByTestId('browser-total-files')).toHaveTextContent('3 fichiers');
    expect(screen.getByTestId('browser-count')).toHaveTextContent('2');
    expect(screen.getByTestId('browser-history-count')).toHaveTextContent('0');
    expect(screen.queryByTestId('browser-category-temp')).toBeNull();
    const browser = screen.getByTestId('browser-category-browser');
    expect(browser).toHaveTextContent('Caches des navigateurs');
    expect(browser).toHaveTextContent('Caches de Chrome, Chromium, Edge, Brave et Firefox');
    expect(browser).not.toHaveTextContent('browser');
    expect(screen.getByTestId('browser-category-size-cache')).toHaveTextContent('1.5 MB');
    expect(screen.getByTestId('browser-category-count-cache')).toHaveTextContent('2 fichiers');
    expect(browser.querySelector('.from-purple-400')).not.toBeNull();
    expect(screen.queryByText('Historique des nettoyages')).toBeNull();
  });

  it('asks first, naming what goes and how much; the safe choice has the focus; "Annuler" deletes nothing', async () => {
    const bridge = machine();
    await scanned();
    await userEvent.click(screen.getByTestId('browser-clean-all'));
    const panel = screen.getByTestId('browser-confirmation');
    expect(panel).toHaveAccessibleName('Avertissement');
    expect(screen.getByTestId('browser-confirmation-sentence').textContent).toBe(
      'Supprimer 3 fichiers (2 MB) ? Cette action est définitive.',
    );
    expect(
      within(panel)
        .getAllByRole('listitem')
        .map((item) => item.textContent),
    ).toEqual(['Les fichiers de cache des navigateurs', 'Les fichiers de cache des applications']);
    // Only caches are deleted: the question promises nothing about cookies or being logged out.
    expect(panel).not.toHaveTextContent(/déconnecté|historique de navigation|données de session/);
    expect(panel).toHaveTextContent("Les cookies, l'historique et vos connexions aux sites web sont conservés.");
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

  it('deletes every file of the browser and cache categories, records the run and scans again after the answer', async () => {
    const deletion = deferred();
    const bridge = fakeBridge({
      scan_for_cleaning_cmd: () => (bridge.calls.length > 1 ? EMPTIED : SCAN),
      delete_files_cmd: () => deletion.promise,
    });
    await scanned();
    await userEvent.click(screen.getByTestId('browser-clean-all'));
    await userEvent.click(screen.getByTestId('browser-confirm'));
    expect(screen.queryByTestId('browser-confirmation')).toBeNull();
    expect(screen.getByTestId('browser-clean-all')).toHaveTextContent('Nettoyage...');
    expect(bridge.calls[1]).toEqual({ cmd: 'delete_files_cmd', args: { paths: [CHROME, FIREFOX, APP] } });
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd', 'delete_files_cmd']);

    await act(async () => deletion.resolve({ deleted: 3, freed: 2 * 1024 * KB }));
    expect(commands(bridge)).toEqual(['scan_for_cleaning_cmd', 'delete_files_cmd', 'scan_for_cleaning_cmd']);
    const entry = await screen.findByTestId('browser-history-entry-0');
    expect(entry).toHaveTextContent('Nettoyage navigateur');
    expect(entry).toHaveTextContent('3 fichiers • 2 MB libérés');
    // The core always reports both categories, so an emptied machine shows them at zero.
    expect(screen.getByTestId('browser-total-size')).toHaveTextContent('0 B');
    expect(screen.getByTestId('browser-history-count')).toHaveTextContent('1');
  });

  it('leaves a category of the Cleaner screen alone, whatever its key says', async () => {
    const packageCache = { category: 'package_cache', groups: ['system'], title_key: '', description_key: '' };
    const bridge = fakeBridge({
      list_cleaning_categories_cmd: () => [...CATEGORY_ROWS, packageCache],
      scan_for_cleaning_cmd: () =>
        cleanScan({ browser: [[CHROME, KB]], package_cache: [['/var/cache/apt/archives/x.deb', KB]] }, [
          'temp',
          'browser',
          'logs',
          'cache',
          'package_cache',
        ]),
      delete_files_cmd: ({ paths }) => ({ deleted: paths.length, freed: paths.length * KB }),
    });
    await scanned();
    expect(screen.queryByTestId('browser-category-package_cache')).toBeNull();
    await cleanOnce();
    expect(bridge.calls.find((call) => call.cmd === 'delete_files_cmd').args).toEqual({ paths: [CHROME] });
  });

  it('a result without any browser category says so and offers no cleaning', async () => {
    machine({ scans: [cleanScan({ temp: [['/tmp/a.tmp', 1]] }, ['temp', 'logs'])] });
    render(<Browser />);
    await userEvent.click(screen.getByTestId('browser-scan'));
    expect(await screen.findByText('Aucun cache de navigateur à nettoyer')).toBeInTheDocument();
    expect(screen.queryByTestId('browser-clean-all')).toBeNull();
  });

  it('after six runs lists the newest five and counts six', async () => {
    let run = 0;
    fakeBridge({
      scan_for_cleaning_cmd: () => SCAN,
      delete_files_cmd: () => {
        run += 1;
        return { deleted: run, freed: run * KB };
      },
    });
    await scanned();
    for (let i = 0; i < 6; i++) await cleanOnce();
    expect(screen.getByTestId('browser-history-count')).toHaveTextContent('6');
    const entries = screen.getAllByTestId(/^browser-history-entry-/);
    expect(entries.map((e) => e.textContent.match(/(\d+) fichiers/)[1])).toEqual(['6', '5', '4', '3', '2']);
  });

  it.each([
    ['a failed scan', { failScan: 'Impossible de lire' }, 'scan', 'Failed to scan'],
    ['a failed deletion', { failDelete: 'invalid args `paths`' }, 'clean', 'Échec du nettoyage'],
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
    expect(screen.getByTestId('browser-error')).not.toHaveTextContent(/Impossible|invalid/);
  });

  it('with browser categories but no files listed, says there is nothing to delete', async () => {
    const result = { ...SCAN, files: SCAN.files.filter((f) => f.category === 'temp') };
    const bridge = machine({ scans: [result] });
    await scanned();
    await cleanOnce();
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
    // The ring follows the core's report of each category, not a clock.
    expect(screen.getByTestId('progress-percent')).toHaveTextContent('0%');
    act(() => window.__brivantorEvent('clean-scan-progress', { category: 'temp', status: 'scanning' }));
    act(() => window.__brivantorEvent('clean-scan-progress', { category: 'temp', status: 'done', files: 1, space: 1 }));
    act(() => window.__brivantorEvent('clean-scan-progress', { category: 'browser', status: 'scanning' }));
    expect(screen.getByTestId('progress-percent')).toHaveTextContent('38%');
    expect(screen.getByText('Analyse des navigateurs en cours... Caches des navigateurs')).toBeInTheDocument();
    await userEvent.click(screen.getByTestId('browser-stop'));
    expect(screen.queryByTestId('progress-ring')).toBeNull();
    await act(async () => answer.resolve(SCAN));
    expect(screen.getByText('Catégories détectées')).toBeInTheDocument();
  });

  it('a category card opens the list of its files, closed by ✕', async () => {
    machine();
    await scanned();
    await userEvent.click(screen.getByTestId('browser-category-cache'));
    const panel = screen.getByTestId('browser-details-panel');
    expect(
      within(panel)
        .getAllByTestId('details-row')
        .map((row) => row.textContent),
    ).toEqual([`${CHROME}512 KB`, `${APP}1 MB`]);
    expect(panel).toHaveAccessibleName('Caches des applications');
    await userEvent.click(within(panel).getByRole('button', { name: 'Fermer' }));
    expect(screen.queryByTestId('browser-details-panel')).toBeNull();
  });
});
