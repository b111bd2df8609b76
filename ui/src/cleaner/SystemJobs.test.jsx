import { describe, expect, it } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { SystemJobs } from './SystemJobs.jsx';
import { fakeBridge } from '../test/fakeBridge.js';

const JOBS = {
  jobs: [
    {
      id: 'packages',
      job: 'package-cache',
      label: { fr: 'Paquets téléchargés (APT)', en: 'Downloaded packages (APT)' },
      files_count: 2,
      space_to_free: 2048,
      size_known: true,
    },
    {
      id: 'flatpak',
      job: 'flatpak-unused',
      label: { fr: 'Environnements Flatpak inutilisés', en: 'Unused Flatpak runtimes' },
      files_count: 0,
      space_to_free: 0,
      size_known: false,
    },
  ],
};

async function shown(clean) {
  const bridge = fakeBridge({ list_system_jobs_cmd: () => JOBS, clean_system_job_cmd: clean });
  render(<SystemJobs />);
  await screen.findByTestId('system-job-packages');
  return bridge;
}

// The page speaks French unless told otherwise.
describe('the system areas', () => {
  it('shows each job with a lock and its figure, or says the size comes after authorisation', async () => {
    await shown(() => ({}));
    const packages = screen.getByTestId('system-job-packages');
    expect(within(packages).getByTestId('system-job-lock-packages')).toBeInTheDocument();
    expect(packages).toHaveTextContent("Demande l'administrateur");
    expect(screen.getByTestId('system-job-figure-packages')).toHaveTextContent('2 fichiers • 2');
    expect(screen.getByTestId('system-job-figure-flatpak')).toHaveTextContent('taille connue après autorisation');
  });

  it('asks what goes and how much, then runs that one job', async () => {
    const bridge = await shown(() => ({ status: 'done', files_deleted: 2, space_freed: 2048 }));
    await userEvent.click(screen.getByTestId('system-job-clean-packages'));
    expect(screen.getByTestId('system-job-confirmation')).toHaveTextContent(
      /Supprimer Paquets téléchargés \(APT\) \(2 fichiers • 2(,0)? KB\) \?/,
    );
    await userEvent.click(screen.getByTestId('system-job-confirm'));
    expect(await screen.findByTestId('system-job-outcome-packages')).toHaveTextContent('Fait : 2 fichiers supprimés');
    expect(bridge.calls.filter((call) => call.cmd === 'clean_system_job_cmd')).toEqual([
      { cmd: 'clean_system_job_cmd', args: { job: 'packages' } },
    ]);
  });

  it('says a refused authorisation and a failure plainly, never as done', async () => {
    const answers = [
      { status: 'not_authorised', files_deleted: 0, space_freed: 0 },
      { status: 'failed', message: { fr: "l'outil n'est pas installé", en: 'the tool is not installed' } },
    ];
    await shown(() => answers.shift());
    for (const expected of ["Non autorisé : rien n'a été modifié", "Non nettoyé : l'outil n'est pas installé"]) {
      await userEvent.click(screen.getByTestId('system-job-clean-flatpak'));
      expect(screen.getByTestId('system-job-confirmation')).toHaveTextContent(
        'Sa taille sera connue après autorisation',
      );
      await userEvent.click(screen.getByTestId('system-job-confirm'));
      expect(await screen.findByTestId('system-job-outcome-flatpak')).toHaveTextContent(expected);
    }
  });

  it('cancelling the question runs nothing', async () => {
    const bridge = await shown(() => ({ status: 'done' }));
    await userEvent.click(screen.getByTestId('system-job-clean-packages'));
    await userEvent.click(screen.getByTestId('system-job-cancel'));
    expect(bridge.calls.some((call) => call.cmd === 'clean_system_job_cmd')).toBe(false);
  });
});
