import { describe, expect, it } from 'vitest';
import { render, screen } from '@testing-library/react';
import { Help } from './Help.jsx';
import { TIPS, TOPICS } from './topics.js';
import { texts } from '../frame/texts.js';

describe('help screen', () => {
  it.each(['fr', 'en'])('shows every question with its answer and every tip in %s', (lang) => {
    localStorage.setItem('appLanguage', lang);
    render(<Help />);
    const help = texts[lang].help;
    for (const topic of TOPICS) {
      expect(screen.getByText(help[topic.titleKey.split('.')[1]])).toBeInTheDocument();
      for (const question of topic.questions) {
        expect(screen.getByText(help[question])).toBeInTheDocument();
        expect(screen.getByText(help[`${question}Answer`])).toBeInTheDocument();
      }
    }
    for (const tip of TIPS) expect(screen.getByText(`• ${help[tip.split('.')[1]]}`)).toBeInTheDocument();
    // the support card is a plain link, without a new-window target
    expect(screen.getByText(help.support).closest('a')).not.toHaveAttribute('target');
  });
});
