// Outside addresses shown by the about tab and the help screen. The window opens them in the
// system browser; none of them is fetched by the page.
export const LINKS = {
  website: 'https://brivantor.app/',
  privacy: 'https://brivantor.app/privacy',
  contact: 'https://brivantor.app/support',
};

export const MAKER = 'Brivantor Software';
export const VERSION = '1.0.1';
