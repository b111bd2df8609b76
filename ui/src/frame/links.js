// Outside addresses shown by the about tab and the help screen. The window opens them in the
// system browser; none of them is fetched by the page. The repository's address is also the
// package's homepage (packaging/packaging.cmake): change both together.
export const REPOSITORY = 'https://github.com/brivantor/brivantor';

export const LINKS = {
  readme: `${REPOSITORY}#readme`,
  contact: 'https://brivantor.app/support',
};

export const MAKER = 'Brivantor Software';
export const VERSION = '1.0.1';
