// Every translatable text of the page, by language: one file per language, with the same keys.
// Texts that the screens show in French whatever the language do not live here.
import en from './texts/en.js';
import fr from './texts/fr.js';

export const texts = { fr, en };
