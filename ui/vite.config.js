import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The program compiles in index.html, the entry script (with the first screen), the scripts that
// the other screens load when first opened, one style sheet and icon.png; nothing is preloaded
// or inlined.
function firstScriptAndScreens() {
  return {
    name: 'brivantor-first-script-and-screens',
    apply: 'build',
    enforce: 'post',
    generateBundle(_, bundle) {
      const files = Object.keys(bundle).filter((name) => name !== 'index.html');
      const scripts = files.filter((name) => /^assets\/[^/]+\.js$/.test(name));
      const styles = files.filter((name) => /^assets\/[^/]+\.css$/.test(name));
      const entries = scripts.filter((name) => bundle[name].isEntry);
      const others = files.filter((name) => !scripts.includes(name) && !styles.includes(name));
      // The first screen is one script: an entry importing others would fetch them one by one.
      const entryImports = entries.flatMap((name) => bundle[name].imports);
      if (entries.length !== 1 || styles.length !== 1 || others.length !== 0 || entryImports.length !== 0) {
        this.error(
          `the page must build to one entry script, its screens and one style sheet, got: ${files.join(', ')}`,
        );
      }
    },
  };
}

export default defineConfig({
  base: '/',
  plugins: [react(), tailwindcss(), firstScriptAndScreens()],
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    target: 'es2022',
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./src/test/setup.js'],
    css: false,
    restoreMocks: true,
    // The machines that run the tests are shared: a slow moment is not a failure.
    testTimeout: 20_000,
  },
});
