import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Frame } from './Frame.jsx';
import { ConfirmDialog } from './ConfirmDialog.jsx';
import { SCREENS } from '../screens.js';

// A screen that asks before acting, as the deleting screens do; `deletes` for a deletion for good.
function Asking({ deletes }) {
  const [asking, setAsking] = useState(false);
  const [done, setDone] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setAsking(true)}>
        act
      </button>
      {done && <span data-testid="done" />}
      {asking && (
        <ConfirmDialog
          deletes={deletes}
          title="?"
          question="?"
          confirmLabel="go"
          onConfirm={() => {
            setAsking(false);
            setDone(true);
          }}
          onCancel={() => setAsking(false)}
          confirmTestId="go"
        />
      )}
    </>
  );
}

const settings = () => JSON.parse(localStorage.getItem('appSettings') ?? 'null');

function renderAsking(deletes) {
  const screens = SCREENS.map((s) => ({ ...s, Screen: () => <Asking deletes={deletes} /> }));
  render(<Frame screens={screens} />);
}

describe('safe mode and the questions', () => {
  it.each([
    ['a move to the Trash', false],
    ['a hard link', undefined],
  ])('%s never touches safe mode', async (_, deletes) => {
    renderAsking(deletes);
    await userEvent.click(screen.getByText('act'));
    expect(screen.queryByTestId('safe-mode-note')).toBeNull();
    expect(screen.getByTestId('go')).toHaveTextContent('go');
    await userEvent.click(screen.getByTestId('go'));
    expect(screen.getByTestId('done')).toBeInTheDocument();
    expect(settings()).toBeNull();
    expect(screen.queryByTestId('safe-mode-notice')).toBeNull();
  });

  it.each([
    ['fr', 'Mode sûr désactivé', 'Réactiver le mode sûr'],
    ['en', 'Safe mode turned off', 'Turn safe mode back on'],
  ])(
    '%s: turning it off from a deletion question is said on every screen, with the way back',
    async (language, said, back) => {
      localStorage.setItem('appLanguage', language);
      localStorage.setItem('appSettings', JSON.stringify({ theme: 'light', safeMode: true, language }));
      renderAsking(true);
      await userEvent.click(screen.getByText('act'));
      expect(screen.getByTestId('safe-mode-note')).toBeInTheDocument();
      await userEvent.click(screen.getByTestId('go'));
      expect(settings()).toEqual({ theme: 'light', safeMode: false, language });
      const notice = screen.getByTestId('safe-mode-notice');
      expect(notice).toHaveTextContent(said);
      // It stays while the person goes elsewhere.
      await userEvent.click(screen.getByTestId('nav-settings'));
      expect(screen.getByTestId('safe-mode-notice')).toHaveTextContent(said);
      await userEvent.click(screen.getByRole('button', { name: back }));
      expect(settings()).toEqual({ theme: 'light', safeMode: true, language });
      expect(screen.queryByTestId('safe-mode-back-on')).toBeNull();
      // Back on, the next question asks again.
      await userEvent.click(screen.getByText('act'));
      expect(screen.getByTestId('safe-mode-note')).toBeInTheDocument();
    },
  );

  it('with safe mode already off, a deletion asks without it and says nothing of it', async () => {
    localStorage.setItem('appSettings', JSON.stringify({ safeMode: false }));
    renderAsking(true);
    await userEvent.click(screen.getByText('act'));
    expect(screen.queryByTestId('safe-mode-note')).toBeNull();
    await userEvent.click(screen.getByTestId('go'));
    expect(screen.queryByTestId('safe-mode-notice')).toBeNull();
  });
});
