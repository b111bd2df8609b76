import { describe, expect, it } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Settings } from './Settings.jsx';
import { fakeBridge } from '../test/fakeBridge.js';

// A core that keeps its schedules as the real one names them: one per job.
function scheduleCore(rows = [], overrides = {}) {
  let listed = rows;
  const bridge = fakeBridge({
    list_schedules_cmd: () => listed,
    add_schedule_cmd: ({ work, targets, period, hours }) => {
      const name = `brivantor-${work}-${targets.join('-')}`;
      const row = { name, work, targets, period, hours: period === 'hours' ? hours : null, enabled: true };
      listed = [...listed.filter((r) => r.name !== name), row];
      return { name, active: true, note: null };
    },
    remove_schedule_cmd: ({ name }) => {
      if (!listed.some((r) => r.name === name)) throw `Planification inconnue: ${name}`;
      listed = listed.filter((r) => r.name !== name);
      return { removed: name };
    },
    get_guard_settings_cmd: () => ({
      enabled: false,
      folders: ['/h/Downloads'],
      action: 'quarantine',
      running: false,
      pid: null,
    }),
    get_keep_list_cmd: () => ({ entries: [], damaged: false }),
    get_allowed_cmd: () => [],
    ...overrides,
  });
  return { bridge, rows: () => listed };
}

const writes = (bridge) => bridge.calls.filter((c) => c.cmd === 'add_schedule_cmd' || c.cmd === 'remove_schedule_cmd');
const scheduleList = () => within(screen.getByTestId('schedule-section'));

describe('automatic scanning', () => {
  it('the switch writes the quick-scan schedule at the interval, shown in the Schedule section, and removes it', async () => {
    const { bridge, rows } = scheduleCore();
    render(<Settings />);
    await screen.findByText('Aucune planification');
    await userEvent.click(screen.getByTestId('settings-auto-scan'));
    await waitFor(() => expect(scheduleList().getByTestId('schedule-list')).toHaveTextContent('Toutes les 24 heures'));
    expect(writes(bridge)).toEqual([
      { cmd: 'add_schedule_cmd', args: { work: 'scan', targets: ['quick'], period: 'hours', hours: 24 } },
    ]);
    expect(screen.getByTestId('settings-auto-scan-state')).toHaveTextContent(
      'Analyse rapide planifiée : Toutes les 24 heures',
    );

    fireEvent.change(screen.getByTestId('settings-scan-interval'), { target: { value: '6' } });
    await waitFor(() => expect(scheduleList().getByTestId('schedule-list')).toHaveTextContent('Toutes les 6 heures'));
    expect(rows()).toHaveLength(1);
    // Nothing outside 1 to 168 hours is written.
    fireEvent.change(screen.getByTestId('settings-scan-interval'), { target: { value: '500' } });
    fireEvent.change(screen.getByTestId('settings-scan-interval'), { target: { value: '' } });
    expect(writes(bridge)).toHaveLength(2);

    await userEvent.click(screen.getByTestId('settings-auto-scan'));
    await waitFor(() => expect(scheduleList().getByText('Aucune planification')).toBeInTheDocument());
    expect(writes(bridge).at(-1)).toEqual({ cmd: 'remove_schedule_cmd', args: { name: 'brivantor-scan-quick' } });
    expect(screen.getByTestId('settings-auto-scan')).not.toBeChecked();
    expect(screen.queryByTestId('settings-scan-interval')).toBeNull();
    expect(screen.queryByTestId('settings-auto-scan-error')).toBeNull();
  });

  it('shows the schedule that exists, whatever was stored: removed in the Schedule section, the switch is off', async () => {
    localStorage.setItem('appSettings', JSON.stringify({ theme: 'dark', autoScan: false, scanInterval: 24 }));
    scheduleCore([
      { name: 'brivantor-scan-quick', work: 'scan', targets: ['quick'], period: 'hours', hours: 12, enabled: true },
    ]);
    render(<Settings />);
    await waitFor(() => expect(screen.getByTestId('settings-auto-scan')).toBeChecked());
    expect(screen.getByTestId('settings-auto-scan-state')).toHaveTextContent('Toutes les 12 heures');

    await userEvent.click(scheduleList().getByRole('button', { name: /Analyse rapide · Toutes les 12 heures/ }));
    await waitFor(() => expect(screen.getByTestId('settings-auto-scan')).not.toBeChecked());
  });

  it('a schedule the core refuses leaves the switch off and says why', async () => {
    scheduleCore([], {
      add_schedule_cmd: () => Promise.reject('Planification non prise en charge sur ce système'),
    });
    render(<Settings />);
    await screen.findByText('Aucune planification');
    await userEvent.click(screen.getByTestId('settings-auto-scan'));
    expect(await screen.findByTestId('settings-auto-scan-error')).toHaveTextContent(
      'Planification non prise en charge sur ce système',
    );
    await waitFor(() => expect(screen.getByTestId('settings-auto-scan')).not.toBeChecked());
  });
});
