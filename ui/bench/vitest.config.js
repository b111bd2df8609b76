import { defineConfig, mergeConfig } from 'vitest/config';
import base from '../vite.config.js';

// Benchmarks run apart from the tests (`npm run bench`): they print figures and assert nothing
// about time.
export default mergeConfig(
  base,
  defineConfig({
    test: {
      include: ['bench/**/*.bench.jsx'],
      setupFiles: ['./src/test/setup.js'],
      testTimeout: 600_000,
    },
  }),
);
