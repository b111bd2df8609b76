import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Settings } from './Settings.jsx';
import { App } from '../App.jsx';
import { reloadPage } from '../frame/page.js';
import { REPOSITORY } from '../frame/links.js';
import { fakeBridge } from '../test/fakeBridge.js';

vi.mock('../frame/page.js', () => ({ reloadPage: vi.fn() }));

const stored = () => JSON.parse(localStorage.getItem('appSettings'));
const DEFAULTS = { theme: 'dark', autoScan: false, scanInterval: 24, safeMode: true, language: 'fr' };

describe('settings screen', () => {
  it('starts from the defaults with nothing stored, and stores the whole record on the first change', async () => {
    render(<Settings />);
    expect(screen.getByTestId('settings-theme')).toHaveValue('dark');
    expect(screen.getByTestId('settings-language')).toHaveValue('fr');
    expect(screen.getByTestId('settings-safe-mode')).toBeChecked();
    expect(screen.queryByTestId('settings-scan-interval')).toBeNull();
    expect(localStorage.getItem('appSettings')).toBeNull();

    await userEvent.click(screen.getByTestId('settings-safe-mode'));
    expect(stored()).toEqual({ ...DEFAULTS, safeMode: false });
  });

  it('shows a stored record as it is, without merging the defaults in', async () => {
    localStorage.setItem('appSettings', JSON.stringify({ theme: 'light', autoScan: true }));
    render(<Settings />);
    expect(screen.getByTestId('settings-theme')).toHaveValue('light');
    // missing fields show blank (an unticked box, an empty field); the language list shows the
    // language the page speaks
    expect(screen.getByTestId('settings-language')).toHaveValue('fr');
    expect(screen.getByTestId('settings-safe-mode')).not.toBeChecked();
    expect(screen.getByTestId('settings-scan-interval')).toHaveValue(null);

    await userEvent.click(screen.getByTestId('settings-safe-mode'));
    expect(stored()).toEqual({ theme: 'light', autoScan: true, safeMode: true });
  });

  it('keeps the defaults when the stored record does not parse, and a change then overwrites it', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    localStorage.setItem('appSettings', '{"theme": "light"');
    render(<Settings />);
    expect(error).toHaveBeenCalledWith('Error loading settings:', expect.any(SyntaxError));
    expect(screen.getByTestId('settings-theme')).toHaveValue('dark');

    await userEvent.click(screen.getByTestId('settings-auto-scan'));
    expect(stored()).toEqual({ ...DEFAULTS, autoScan: true });
  });

  it('hides the interval when automatic scanning is switched off, keeping its stored value', async () => {
    localStorage.setItem('appSettings', JSON.stringify({ ...DEFAULTS, autoScan: true, scanInterval: 12 }));
    render(<Settings />);
    expect(screen.getByTestId('settings-scan-interval')).toHaveValue(12);
    await userEvent.click(screen.getByTestId('settings-auto-scan'));
    expect(screen.queryByTestId('settings-scan-interval')).toBeNull();
    expect(stored()).toEqual({ ...DEFAULTS, autoScan: false, scanInterval: 12 });
  });

  it.each([
    ['48', 48],
    ['', null],
  ])('stores the interval typed as %j as %j', (typed, value) => {
    localStorage.setItem('appSettings', JSON.stringify({ ...DEFAULTS, autoScan: true }));
    render(<Settings />);
    fireEvent.change(screen.getByTestId('settings-scan-interval'), { target: { value: typed } });
    expect(stored().scanInterval).toBe(value);
    expect(screen.getByTestId('settings-scan-interval')).toHaveValue(value);
  });

  it('announces a theme change and shows the about tab', async () => {
    const announced = vi.fn();
    window.addEventListener('theme-changed', announced);
    render(<Settings />);
    await userEvent.selectOptions(screen.getByTestId('settings-theme'), 'light');
    expect(announced).toHaveBeenCalledTimes(1);
    expect(stored().theme).toBe('light');
    expect(reloadPage).not.toHaveBeenCalled();
    window.removeEventListener('theme-changed', announced);

    await userEvent.click(screen.getByTestId('settings-tab-help'));
    expect(screen.getByText('À propos de Brivantor')).toBeInTheDocument();
    expect(screen.getByTestId('about-version')).toHaveTextContent('1.0.1');
    expect(screen.getByTestId('about-licence')).toHaveTextContent('Propriétaire, tous droits réservés');
    // Only addresses that lead somewhere: the README in the repository, no invented sites.
    const readme = screen.getByTestId('about-readme');
    expect(readme).toHaveAttribute('href', `${REPOSITORY}#readme`);
    expect(readme).toHaveAttribute('target', '_blank');
    expect(screen.queryByText('CGU')).not.toBeInTheDocument();
    expect(screen.queryByText('Site Web')).not.toBeInTheDocument();
  });
});

describe('settings in the page', () => {
  it('choosing "Auto" stores it and gives the light look at once', async () => {
    fakeBridge({ analyze_disk_cmd: () => new Promise(() => {}) });
    render(<App />);
    expect(document.documentElement).toHaveClass('dark');
    await userEvent.click(screen.getByTestId('nav-settings'));
    await userEvent.selectOptions(await screen.findByTestId('settings-theme'), 'auto');
    expect(stored().theme).toBe('auto');
    // The look follows on the next render, which a loaded machine may not have reached yet.
    await waitFor(() => expect(document.documentElement).not.toHaveClass('dark'));
    expect(screen.getByTestId('frame')).not.toHaveClass('dark');
  });

  it('choosing English stores both keys and reloads into English; the settings screen too', async () => {
    fakeBridge({ analyze_disk_cmd: () => new Promise(() => {}) });
    const { unmount } = render(<App />);
    await userEvent.click(screen.getByTestId('nav-settings'));
    await userEvent.selectOptions(await screen.findByTestId('settings-language'), 'en');
    expect(stored().language).toBe('en');
    expect(localStorage.getItem('appLanguage')).toBe('en');
    expect(reloadPage).toHaveBeenCalledTimes(1);

    // what the reload does: the page starts again from storage, back on the settings screen
    unmount();
    const again = render(<App />);
    expect(screen.getByTestId('header-title')).toHaveTextContent('Settings');
    expect(await screen.findByText('Settings', { selector: 'h2' })).toBeInTheDocument();
    expect(screen.getByText('Language')).toBeInTheDocument();
    expect(screen.getByTestId('settings-language')).toHaveValue('en');
    expect(screen.getByTestId('nav-help')).toHaveTextContent('Help');
    // only that once: the next start is on the dashboard again
    again.unmount();
    render(<App />);
    expect(screen.getByTestId('header-title')).toHaveTextContent('Dashboard');
  });

  it('shows the language the page speaks, not an older record, and choosing the other one takes effect', async () => {
    window.__brivantorSystemLanguage = 'en';
    localStorage.setItem('appSettings', JSON.stringify(DEFAULTS));
    fakeBridge({ analyze_disk_cmd: () => new Promise(() => {}) });
    render(<App />);
    await userEvent.click(screen.getByTestId('nav-settings'));
    const language = await screen.findByTestId('settings-language');
    expect(language).toHaveValue('en');
    await userEvent.selectOptions(language, 'fr');
    expect(localStorage.getItem('appLanguage')).toBe('fr');
    expect(stored().language).toBe('fr');
    expect(reloadPage).toHaveBeenCalledTimes(1);
    delete window.__brivantorSystemLanguage;
  });

  it('re-reads the record when another part of the page announces a theme change', () => {
    render(<Settings />);
    localStorage.setItem('appSettings', JSON.stringify({ ...DEFAULTS, theme: 'light' }));
    act(() => window.dispatchEvent(new Event('theme-changed')));
    expect(screen.getByTestId('settings-theme')).toHaveValue('light');
  });
});

describe('settings tabs', () => {
  it('answer arrow keys, Home and End, with only the chosen tab in the Tab order', async () => {
    render(<Settings />);
    const general = screen.getByTestId('settings-tab-general');
    const help = screen.getByTestId('settings-tab-help');
    expect(general).toHaveAttribute('tabindex', '0');
    expect(help).toHaveAttribute('tabindex', '-1');
    general.focus();
    await userEvent.keyboard('{ArrowRight}');
    expect(help).toHaveAttribute('aria-selected', 'true');
    expect(help).toHaveFocus();
    expect(screen.getByTestId('about-version')).toBeInTheDocument();
    await userEvent.keyboard('{ArrowRight}');
    expect(general).toHaveFocus();
    await userEvent.keyboard('{End}');
    expect(help).toHaveAttribute('aria-selected', 'true');
    await userEvent.keyboard('{Home}');
    expect(general).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByRole('tabpanel')).toHaveAccessibleName('Général');
  });
});
