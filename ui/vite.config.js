import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The program compiles in exactly index.html, one script, one style sheet and icon.png,
// so the bundle must not split, preload or inline anything else.
function singleScriptAndStyle() {
  return {
    name: 'brivantor-single-script-and-style',
    apply: 'build',
    enforce: 'post',
    generateBundle(_, bundle) {
      const files = Object.keys(bundle).filter((name) => name !== 'index.html');
      const scripts = files.filter((name) => /^assets\/[^/]+\.js$/.test(name));
      const styles = files.filter((name) => /^assets\/[^/]+\.css$/.test(name));
      if (scripts.length !== 1 || styles.length !== 1 || files.length !== 2) {
        this.error(`the page must build to one script and one style sheet, got: ${files.join(', ')}`);
      }
    },
  };
}

export default defineConfig({
  base: '/',
  plugins: [react(), tailwindcss(), singleScriptAndStyle()],
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    target: 'es2022',
    rollupOptions: {
      output: { inlineDynamicImports: true },
    },
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./src/test/setup.js'],
    css: false,
    restoreMocks: true,
  },
});
