import { describe, expect, it } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { App } from '../App.jsx';
import { Cleaner } from '../cleaner/Cleaner.jsx';
import { Browser } from '../browser/Browser.jsx';
import { Malware } from '../malware/Malware.jsx';
import { Optimizer } from '../optimizer/Optimizer.jsx';
import { Settings } from '../settings/Settings.jsx';
import { DiskMap } from '../diskmap/DiskMap.jsx';
import { Duplicates } from '../duplicates/Duplicates.jsx';
import { History } from '../history/History.jsx';
import { Help } from '../help/Help.jsx';
import { fakeBridge } from '../test/fakeBridge.js';
import { cleanerScan } from '../test/cleanScan.js';
import { currentLanguage } from './i18n.js';

// Words and letters that belong to one language only: one of them in a window of the other
// language means a text without its translation. Text marked with its own language (lang="fr",
// lang="en": the language list names each language in its own words) is allowed, and so is the
// header, which shows the section's id untranslated.
// Whole words only: a letter on either side (accented ones included) makes another word.
const words = (list) => new RegExp(`(?<!\\p{L})(${list.join('|')})(?!\\p{L})`, 'iu');
const FRENCH_WORDS = words([
  ...['le', 'la', 'les', 'des', 'du', 'une', 'et', 'sur', 'pour', 'avec', 'dans', 'aucun', 'aucune'],
  ...['fichiers?', 'dossiers?', 'supprimer', 'analyser', 'analyse', 'nettoyer', 'nettoyage', 'taille'],
  ...['chemin', 'annuler', 'fermer', 'arrêter', 'menaces?', 'quarantaine', 'paramètres', 'démarrage'],
  ...['rapide', 'complet', 'personnalisé', 'chargement', 'mode sûr', 'introuvable'],
]);
const ACCENTS = /[àâçéèêëîïôûùüÿœæ]/i;
// "l'historique", "d'ouvrir": English never opens a word with a letter and an apostrophe.
const ELISION = /(?<!\p{L})[cdjlmnst]'\p{L}/iu;
const ENGLISH_WORDS = words([
  ...['the', 'and', 'with', 'please', 'select', 'failed', 'loading', 'refresh', 'kill', 'cancel'],
  ...['delete', 'files?', 'folders?', 'found', 'none', 'could not', 'cannot', 'unable', 'are you sure'],
  ...['quick', 'full scan', 'daily', 'weekly', 'monthly', 'trash', 'keep', 'kept', 'wasted', 'search'],
  ...['clean all', 'close', 'monday', 'tuesday', 'wednesday', 'thursday', 'friday', 'saturday', 'sunday'],
  ...['january', 'february', 'march', 'april', 'june', 'july', 'august', 'september', 'october'],
  ...['november', 'december'],
]);
// Times as English writes them.
const MERIDIEM = /(?<!\p{L})(AM|PM)(?!\p{L})/u;
const FRENCH = { test: (text) => ACCENTS.test(text) || ELISION.test(text) || FRENCH_WORDS.test(text) };
const ENGLISH = { test: (text) => ENGLISH_WORDS.test(text) || MERIDIEM.test(text) };
const OTHER = { en: FRENCH, fr: ENGLISH };

function foreignTexts(language, root = document.body) {
  const foreign = OTHER[language];
  const found = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  for (let node = walker.currentNode; node; node = walker.nextNode()) {
    const element = node.nodeType === Node.TEXT_NODE ? node.parentElement : node;
    if (element?.closest('[lang]:not(html)') || element?.closest('[data-testid="header-title"]')) continue;
    const texts =
      node.nodeType === Node.TEXT_NODE
        ? [node.textContent]
        : ['aria-label', 'title', 'placeholder'].map((name) => node.getAttribute(name) ?? '');
    for (const text of texts) if (foreign.test(text)) found.push(text.trim());
  }
  return found;
}

const KB = 1024;
const SCAN = cleanerScan(
  {
    firefox: { cache: [['/home/u/.cache/mozilla/firefox/p/cache2/entries/A', 512 * KB]] },
    chromium: { cache: [['/home/u/.cache/chromium/Default/Cache/f_1', 512 * KB]] },
    thumbnails: { cache: [['/home/u/.cache/thumbnails/normal/a.png', 2 * KB]] },
    apt: { archives: [['/var/cache/apt/archives/x.deb', KB]] },
    other_logs: { logs: [['/home/u/.local/state/x.log', KB]] },
  },
  { running: ['chromium'] },
);
const STATS = {
  total_size: 5e11,
  used_size: 2e11,
  free_size: 3e11,
  percentage_used: 40,
  large_files_count: 2,
  large_files_size: 3e8,
};
const HOME_MAP = {
  root_path: '/home/u',
  unreadable: 0,
  tree: {
    name: 'u',
    kind: 'folder',
    size: 3000,
    apparent_size: 3000,
    files: 2,
    folders: 1,
    children: [
      { name: 'Videos', kind: 'folder', size: 2000, apparent_size: 2000, files: 1, folders: 0 },
      { name: 'notes.txt', kind: 'file', size: 1000, apparent_size: 1000, files: 1, folders: 0 },
    ],
  },
};

function machine() {
  return fakeBridge({
    analyze_disk_cmd: () => STATS,
    scan_for_cleaning_cmd: () => SCAN,
    find_large_files_with_progress_cmd: () => [{ path: '/home/u/disk.iso', size: 3e8, size_mb: 286.1 }],
    delete_files_cmd: ({ paths }) => ({ deleted: paths.length, freed: 1 }),
    clean_cleaners_cmd: () => ({ files_deleted: 1, space_freed: 1, cleaners: [], notes: [] }),
    is_clamav_available_cmd: () => true,
    get_clamav_info_cmd: () => ({ version: '1.4.6', is_ready: true, signatures_loaded: 100 }),
    // An old system set: the panel, its version line and its warning all show.
    get_signature_set_cmd: () => ({
      folder: '/var/lib/clamav',
      origin: 'system',
      version: 27500,
      built_at: '2026-12-01T08:00:00Z',
      age_days: 13,
      stale: true,
      test_only: false,
      complete: true,
      loaded: true,
    }),
    get_home_dir_cmd: () => '/home/u',
    clamav_scan_directory_cmd: () => [
      { path: '/home/u/Downloads/eicar.com', is_infected: true, virus_name: 'Eicar', error: null, scan_time_ms: 3 },
    ],
    list_quarantine_cmd: () => [
      {
        id: '1',
        original_path: '/home/u/a.exe',
        size: 68,
        reason: 'Eicar',
        quarantined_at: '2026-12-13T17:00:00Z',
      },
    ],
    get_system_performance_cmd: () => ({ cpu_usage: 10, memory_usage: 20, disk_usage: 30 }),
    get_memory_hogs_cmd: () => [{ name: 'code', pid: 77, memory_mb: 400, memory_percent: 5, access: 'own' }],
    get_startup_programs_cmd: () => [{ name: 'agent', path: '/usr/bin/agent', enabled: true, size: 0 }],
    disk_map_cmd: () => HOME_MAP,
    move_to_trash_cmd: ({ paths }) => ({ trashed: paths.length, size: 3e8, failed: [] }),
    find_duplicates_cmd: () => ({
      status: 'completed',
      groups: [
        {
          size: 2048,
          wasted: 2048,
          files: [
            { path: '/home/u/a.jpg', size: 2048, modified: '2026-01-01T00:00:00Z', reference: false },
            { path: '/home/u/b.jpg', size: 2048, modified: '2026-02-01T00:00:00Z', reference: true },
          ],
        },
      ],
      wasted_bytes: 2048,
      unreadable: 1,
    }),
    resolve_duplicates_cmd: () => ({
      status: 'completed',
      groups: [{ action: 'trash', files: [{ path: '/home/u/a.jpg', outcome: 'trashed' }], freed: 2048 }],
      freed: 2048,
    }),
    list_schedules_cmd: () => [
      { name: 'brivantor-scan-quick', work: 'scan', targets: ['quick'], period: 'weekly', enabled: true, command: '' },
      { name: 'brivantor-clean-temp', work: 'clean', targets: ['temp'], period: 'daily', enabled: false, command: '' },
    ],
    add_schedule_cmd: () => ({ name: 'brivantor-scan-quick' }),
    remove_schedule_cmd: () => ({ removed: 'brivantor-scan-quick' }),
    get_keep_list_cmd: () => ({ entries: ['/home/u/Projets'] }),
    get_allowed_cmd: () => ({ allowed: [] }),
    get_guard_settings_cmd: () => ({ enabled: false, running: false, action: 'quarantine', folders: [] }),
    get_history_cmd: () => ({ total: 1, records: [HISTORY_RECORD] }),
    // The core words this failure in French: an English window says it in English.
    export_history_cmd: ({ path }) => {
      throw `Impossible d'exporter l'historique vers ${path}: Permission denied`;
    },
  });
}

const HISTORY_RECORD = {
  started: '2026-12-13T17:00:00Z',
  ended: '2026-12-13T17:00:05Z',
  kind: 'scan',
  who: 'window',
  command: 'clamav_scan_directory_cmd',
  roots: ['/home/u/Downloads'],
  files: 12,
  bytes: 4096,
  detections: [{ name: 'Eicar', path: '/home/u/Downloads/eicar.com' }],
  actions: [],
  errors: [],
};

// Each case shows a screen in English and walks it through the states a person meets.
const CASES = [
  ['the frame and the dashboard', () => render(<App />), async () => screen.findByTestId('disk-usage-value')],
  [
    'the cleaner, its results, details and question',
    () => render(<Cleaner />),
    async () => {
      await userEvent.click(screen.getByTestId('cleaner-scan'));
      await screen.findByTestId('cleaner-totals');
      expect(foreignTexts(currentLanguage())).toEqual([]);
      await userEvent.click(screen.getByTestId('application-details-thumbnails'));
      expect(foreignTexts(currentLanguage())).toEqual([]);
      await userEvent.keyboard('{Escape}');
      await userEvent.click(screen.getByTestId('clean-all'));
    },
  ],
  [
    'the large-file tab and its question',
    () => render(<Cleaner />),
    async () => {
      await userEvent.click(screen.getByTestId('cleaner-tab-large-files'));
      await userEvent.click(screen.getByTestId('large-files-search'));
      await userEvent.click(await screen.findByTestId('large-file-check-0'));
      await userEvent.click(screen.getByTestId('large-files-delete'));
    },
  ],
  [
    'the browser screen and its question',
    () => render(<Browser />),
    async () => {
      await userEvent.click(screen.getByTestId('browser-scan'));
      await userEvent.click(await screen.findByTestId('browser-clean-all'));
    },
  ],
  [
    'the malware screen, its results and question',
    () => render(<Malware />),
    async () => {
      await userEvent.click(await screen.findByTestId('malware-mode-custom'));
      await screen.findByTestId('malware-signature-warning');
      await userEvent.click(screen.getByTestId('malware-mode-quick'));
      await userEvent.click(screen.getByTestId('malware-scan'));
      await userEvent.click(await screen.findByTestId('malware-result-check-0'));
      expect(foreignTexts(currentLanguage())).toEqual([]);
      await userEvent.click(screen.getByTestId('malware-delete'));
    },
  ],
  [
    'the quarantine',
    () => render(<Malware />),
    async () => {
      await userEvent.click(await screen.findByTestId('malware-tab-quarantine'));
      await userEvent.click(await screen.findByTestId('quarantine-delete-0'));
    },
  ],
  [
    'the optimizer and its kill question',
    () => render(<Optimizer />),
    async () => {
      await userEvent.click(await screen.findByTestId('optimizer-hog-kill-0'));
    },
  ],
  [
    'the optimizer and its question before a startup program is switched off',
    () => render(<Optimizer />),
    async () => {
      await userEvent.click(await screen.findByTestId('optimizer-startup-disable-0'));
    },
  ],
  [
    'the settings, both tabs',
    () => render(<Settings />),
    async () => {
      await userEvent.click(screen.getByTestId('settings-tab-help'));
      expect(foreignTexts(currentLanguage())).toEqual([]);
      await userEvent.click(screen.getByTestId('settings-tab-general'));
      await userEvent.click(screen.getByTestId('settings-auto-scan'));
    },
  ],
  ['the help', () => render(<Help />), async () => {}],
  [
    'the duplicates, their question and outcome',
    () => render(<Duplicates />),
    async () => {
      await userEvent.click(screen.getByTestId('duplicates-search'));
      await screen.findByTestId('duplicates-group');
      await userEvent.click(screen.getByTestId('duplicates-apply'));
      expect(foreignTexts(currentLanguage())).toEqual([]);
      await userEvent.click(screen.getByTestId('duplicates-confirm'));
      await screen.findByTestId('duplicates-outcome');
    },
  ],
  [
    'the disk map',
    () => render(<DiskMap />),
    async () => {
      await userEvent.click(screen.getByTestId('diskmap-scan'));
      await screen.findByTestId('diskmap-summary');
    },
  ],
  [
    'the settings, their schedules and lists',
    () => render(<Settings />),
    async () => {
      await screen.findByTestId('schedule-list');
      await screen.findByTestId('keep-entries');
    },
  ],
  [
    'the history, a run, and an export that fails',
    () => render(<History />),
    async () => {
      await userEvent.click(await screen.findByTestId('history-run'));
      expect(foreignTexts(currentLanguage())).toEqual([]);
      await userEvent.keyboard('{Escape}');
      await userEvent.click(screen.getByTestId('history-export-csv'));
      await userEvent.click(await screen.findByTestId('history-export-save'));
      await screen.findByTestId('history-export-error');
    },
  ],
];

describe.each([
  ['English', 'en'],
  ['French', 'fr'],
])('in %s', (_, language) => {
  it.each(CASES)('%s show no text of the other language', async (_, show, walk) => {
    localStorage.setItem('appLanguage', language);
    machine();
    show();
    await walk();
    await act(async () => {});
    expect(foreignTexts(language)).toEqual([]);
  });
});

describe('the language', () => {
  it.each([
    ['en', undefined, 'en'],
    ['fr', undefined, 'fr'],
    [undefined, 'en', 'en'],
    [undefined, 'fr', 'fr'],
    [undefined, undefined, 'fr'],
  ])('stored %s with the system saying %s: the document is %s', (stored, system, lang) => {
    if (stored) localStorage.setItem('appLanguage', stored);
    window.__brivantorSystemLanguage = system;
    fakeBridge({ analyze_disk_cmd: () => new Promise(() => {}) });
    render(<App />);
    expect(document.documentElement.lang).toBe(lang);
    expect(screen.getByTestId('nav-help')).toHaveTextContent(lang === 'en' ? 'Help' : 'Aide');
    delete window.__brivantorSystemLanguage;
  });
});
