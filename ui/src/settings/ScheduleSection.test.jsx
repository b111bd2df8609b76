import { describe, expect, it } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ScheduleSection } from './ScheduleSection.jsx';
import { fakeBridge } from '../test/fakeBridge.js';
import { useSchedules } from './useSchedules.js';

function Section() {
  return <ScheduleSection schedules={useSchedules()} />;
}

function scheduleCore() {
  let rows = [];
  return fakeBridge({
    list_schedules_cmd: () => rows,
    add_schedule_cmd: ({ work, targets, period }) => {
      const name = `brivantor-${work}-${targets.join('-')}`;
      rows = [...rows.filter((r) => r.name !== name), { name, work, targets, period, enabled: false }];
      return { name, active: false, note: 'Unités écrites mais pas encore actives' };
    },
    remove_schedule_cmd: ({ name }) => {
      rows = rows.filter((r) => r.name !== name);
      return { removed: name };
    },
  });
}

describe('schedule section', () => {
  it('schedules a weekly quick scan, says it is not active yet, and removes it', async () => {
    const bridge = scheduleCore();
    render(<Section />);
    expect(await screen.findByText(/Aucune planification|No schedule/)).toBeInTheDocument();
    await userEvent.click(screen.getByTestId('schedule-add'));
    await waitFor(() => expect(screen.getByTestId('schedule-list')).toBeInTheDocument());
    expect(bridge.calls.find((c) => c.cmd === 'add_schedule_cmd').args).toEqual({
      work: 'scan',
      targets: ['quick'],
      period: 'weekly',
    });
    expect(screen.getByText('Unités écrites mais pas encore actives')).toBeInTheDocument();
    // The row and its button say what it does in the person's words, never the unit's name.
    expect(screen.getByTestId('schedule-list')).toHaveTextContent('Analyse · Analyse rapide · Chaque semaine');
    await userEvent.click(
      screen.getByRole('button', { name: 'Supprimer : Analyse · Analyse rapide · Chaque semaine' }),
    );
    await waitFor(() => expect(screen.queryByTestId('schedule-list')).toBeNull());
  });

  it('schedules the cleaning of the ticked categories, or a scan of a typed folder', async () => {
    const bridge = scheduleCore();
    render(<Section />);
    await userEvent.selectOptions(await screen.findByTestId('schedule-work'), 'clean');
    await userEvent.click(await screen.findByRole('checkbox', { name: 'Journaux' }));
    await userEvent.selectOptions(screen.getByTestId('schedule-period'), 'monthly');
    await userEvent.click(screen.getByTestId('schedule-add'));
    await waitFor(() => expect(bridge.calls.some((c) => c.cmd === 'add_schedule_cmd')).toBe(true));
    expect(bridge.calls.find((c) => c.cmd === 'add_schedule_cmd').args).toEqual({
      work: 'clean',
      targets: ['temp', 'logs'],
      period: 'monthly',
    });
    await waitFor(() =>
      expect(screen.getByTestId('schedule-list')).toHaveTextContent(
        'Nettoyage · Fichiers temporaires, Journaux · Chaque mois',
      ),
    );

    await userEvent.selectOptions(screen.getByTestId('schedule-work'), 'scan');
    await userEvent.selectOptions(screen.getByTestId('schedule-target'), 'path');
    await userEvent.type(screen.getByTestId('schedule-path'), '/data/photos');
    await userEvent.click(screen.getByTestId('schedule-add'));
    await waitFor(() =>
      expect(bridge.calls.filter((c) => c.cmd === 'add_schedule_cmd').at(-1).args.targets).toEqual(['/data/photos']),
    );
  });
});
