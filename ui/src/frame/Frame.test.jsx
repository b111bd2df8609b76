import { useEffect, useState } from 'react';
import { describe, expect, it } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Frame } from './Frame.jsx';
import { SCREENS } from '../screens.js';
import { listenerCount } from './bridge.js';
import { useEvent } from './useEvent.js';

// A screen with the kinds of state a real one holds: local state, a timer and a subscription.
function Watcher() {
  const [seen, setSeen] = useState(0);
  const [ticks, setTicks] = useState(0);
  useEvent('scan-progress', () => setSeen((n) => n + 1));
  useEffect(() => {
    const timer = setInterval(() => setTicks((n) => n + 1), 50);
    return () => clearInterval(timer);
  }, []);
  return (
    <div>
      <span data-testid="seen">{seen}</span>
      <span data-testid="ticks">{ticks >= 0 ? 'ticking' : ''}</span>
    </div>
  );
}

const Other = ({ onNavigate }) => (
  <div>
    <h2>Other screen</h2>
    <button type="button" onClick={() => onNavigate('dashboard')}>
      back
    </button>
  </div>
);

const screens = SCREENS.map((s) => ({ ...s, Screen: s.id === 'dashboard' ? Watcher : Other }));

describe('frame', () => {
  it('shows the two sidebar groups in order, in French by default, starting on the dashboard', () => {
    render(<Frame screens={screens} />);
    const labels = SCREENS.map((s) => screen.getByTestId(`nav-${s.id}`).textContent);
    expect(labels).toEqual([
      'Tableau de Bord',
      'Analyse Malware',
      'Nettoyeur',
      'Nettoyage Navigateur',
      'Carte du disque',
      'Doublons',
      'Optimiseur',
      'Historique',
      'Paramètres',
      'Aide',
    ]);
    expect(screen.getByText('Optimiseur Système')).toBeInTheDocument();
    expect(screen.getByTestId('header-title')).toHaveTextContent('Dashboard');
    expect(screen.getByTestId('nav-dashboard')).toHaveAttribute('aria-current', 'page');
  });

  it('moves the focus to the new screen heading after a change of screen, never on the first one', async () => {
    // A screen loaded on demand draws its heading later: the focus waits for it.
    let arrive;
    const Late = () => {
      const [ready, setReady] = useState(false);
      arrive = () => setReady(true);
      return ready ? <h2>Late screen</h2> : null;
    };
    const withLate = screens.map((s) => (s.id === 'help' ? { ...s, Screen: Late } : s));
    render(<Frame screens={withLate} />);
    expect(document.activeElement).toBe(document.body);
    await userEvent.click(screen.getByTestId('nav-optimizer'));
    expect(screen.getByRole('heading', { name: 'Other screen' })).toHaveFocus();
    await userEvent.click(screen.getByTestId('nav-help'));
    expect(screen.getByTestId('nav-help')).toHaveFocus();
    await act(async () => arrive());
    expect(screen.getByRole('heading', { name: 'Late screen' })).toHaveFocus();
  });

  it('titles the header with the section id, untranslated', async () => {
    localStorage.setItem('appLanguage', 'fr');
    render(<Frame screens={screens} />);
    await userEvent.click(screen.getByTestId('nav-optimizer'));
    expect(screen.getByTestId('header-title')).toHaveTextContent('Optimizer');
    expect(screen.getByTestId('nav-optimizer')).toHaveAttribute('aria-current', 'page');
    expect(screen.getByTestId('nav-dashboard')).not.toHaveAttribute('aria-current');
  });

  it('destroys a screen that is left and starts it afresh when it comes back', async () => {
    render(<Frame screens={screens} />);
    expect(listenerCount('scan-progress')).toBe(1);
    act(() => window.__brivantorEvent('scan-progress', { filesScanned: 1, filesFound: 0 }));
    expect(screen.getByTestId('seen')).toHaveTextContent('1');

    await userEvent.click(screen.getByTestId('nav-help'));
    expect(listenerCount('scan-progress')).toBe(0);
    expect(screen.queryByTestId('seen')).toBeNull();

    await userEvent.click(screen.getByText('back'));
    expect(screen.getByTestId('seen')).toHaveTextContent('0');
    expect(listenerCount('scan-progress')).toBe(1);
  });
});
