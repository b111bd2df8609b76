import { describe, expect, it } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { History } from './History.jsx';
import { exportName, groupByDay } from './historyDays.js';
import { fakeBridge } from '../test/fakeBridge.js';

const run = (started, kind, extra = {}) => ({
  started,
  ended: started,
  kind,
  who: 'window',
  command: `${kind}_cmd`,
  roots: ['/home/u'],
  files: 3,
  bytes: 2048,
  detections: [],
  actions: [],
  errors: [],
  ...extra,
});

const RECORDS = [
  run('2026-12-14T15:00:00Z', 'scan', {
    who: 'command line',
    detections: [{ name: 'Eicar-Signature', path: '/home/u/Downloads/eicar.com' }],
  }),
  run('2026-12-14T09:00:00Z', 'clean'),
  run('2026-12-12T09:00:00Z', 'delete', {
    actions: [{ action: 'delete', path: '/home/u/a,b.txt', outcome: 'done', error: null }],
  }),
];

function historyBridge(records = RECORDS) {
  return fakeBridge({
    get_history_cmd: ({ offset = 0, count = 100, kind }) => {
      const chosen = records.filter((r) => !kind || r.kind === kind);
      return { total: chosen.length, records: chosen.slice(offset, offset + count) };
    },
    clear_history_cmd: () => {
      records.length = 0;
      return true;
    },
    get_home_dir_cmd: () => '/home/u',
    export_history_cmd: ({ path }) => ({ path, records: records.length }),
  });
}

describe('history screen', () => {
  it('lists the runs by day, newest first, and shows one run in full', async () => {
    historyBridge();
    render(<History />);
    const days = await screen.findAllByTestId('history-day');
    expect(days).toHaveLength(2);
    expect(within(days[0]).getAllByTestId('history-run')).toHaveLength(2);
    expect(within(days[0]).getAllByTestId('history-run')[0]).toHaveTextContent('Analyse');

    await userEvent.click(within(days[0]).getAllByTestId('history-run')[0]);
    const details = screen.getByTestId('history-details');
    expect(within(details).getByTestId('history-details-who')).toHaveTextContent('la ligne de commande');
    expect(within(details).getByTestId('history-details-detections')).toHaveTextContent(
      'Eicar-Signature: /home/u/Downloads/eicar.com',
    );
  });

  it('filters by kind through the core, and clears the history', async () => {
    const bridge = historyBridge([...RECORDS]);
    render(<History />);
    await screen.findAllByTestId('history-day');
    await userEvent.click(screen.getByTestId('history-kind-delete'));
    expect(await screen.findAllByTestId('history-run')).toHaveLength(1);
    expect(bridge.calls.at(-1)).toEqual({ cmd: 'get_history_cmd', args: { offset: 0, count: 100, kind: 'delete' } });

    // Clearing asks first: declining keeps every record.
    await userEvent.click(screen.getByTestId('history-clear'));
    expect(screen.getByTestId('history-clear-confirmation')).toHaveTextContent(
      'Tous les enregistrements partent : ce qui a été analysé, nettoyé, mis à la corbeille',
    );
    await userEvent.click(screen.getByTestId('history-clear-cancel'));
    expect(bridge.calls.some((c) => c.cmd === 'clear_history_cmd')).toBe(false);
    await userEvent.click(screen.getByTestId('history-clear'));
    await userEvent.click(screen.getByTestId('history-clear-confirm'));
    expect(await screen.findByTestId('history-empty')).toBeInTheDocument();
    expect(localStorage.getItem('appSettings')).toBeNull();
  });

  it.each([
    ['en', ['03:05 PM', '09:00 AM'], 'Move to the Trash'],
    ['fr', ['15:05', '09:00'], 'Mise à la corbeille'],
  ])('%s: times in the form of the language, and Trash moves named as such', async (language, times, trash) => {
    localStorage.setItem('appLanguage', language);
    const local = (hour, minute) => new Date(2026, 11, 14, hour, minute).toISOString();
    historyBridge([run(local(15, 5), 'trash'), run(local(9, 0), 'clean')]);
    render(<History />);
    await screen.findAllByTestId('history-day');
    expect(screen.getAllByTestId('history-time').map((cell) => cell.textContent)).toEqual(times);
    expect(screen.getAllByTestId('history-run')[0]).toHaveTextContent(trash);
    expect(screen.getByTestId('history-kind-trash')).toHaveTextContent(trash);
  });

  it('exports to a new file the person names, offered in the home folder', async () => {
    const bridge = historyBridge();
    render(<History />);
    await screen.findAllByTestId('history-day');
    await userEvent.click(screen.getByTestId('history-export-csv'));
    const field = await screen.findByTestId('history-export-path');
    await screen.findByDisplayValue(/^\/home\/u\/brivantor-history-\d{4}-\d{2}-\d{2}\.csv$/);
    await userEvent.clear(field);
    await userEvent.type(field, '/home/u/runs.csv');
    await userEvent.click(screen.getByTestId('history-export-save'));
    expect(await screen.findByTestId('history-saved')).toHaveTextContent('/home/u/runs.csv');
    expect(bridge.calls.find((c) => c.cmd === 'export_history_cmd').args).toEqual({
      format: 'csv',
      path: '/home/u/runs.csv',
    });
  });

  it('shows the core error when the history cannot be read', async () => {
    fakeBridge({
      get_history_cmd: () => {
        throw 'Impossible de lire';
      },
    });
    render(<History />);
    expect(await screen.findByTestId('history-error')).toHaveTextContent('Impossible de lire');
  });
});

describe('history days', () => {
  it('groups consecutive records of one local day and names exports by date', () => {
    const days = groupByDay(RECORDS);
    expect(days.map((d) => d.records.length)).toEqual([2, 1]);
    expect(exportName('/home/u/', 'json', new Date('2026-12-14T12:00:00Z'))).toBe(
      '/home/u/brivantor-history-2026-12-14.json',
    );
    expect(exportName('C:\\Users\\u', 'csv', new Date('2026-12-14T12:00:00Z'))).toBe(
      'C:\\Users\\u\\brivantor-history-2026-12-14.csv',
    );
  });
});
