import { defineConfig } from 'vitest/config';

export default defineConfig({
  esbuild: { jsx: 'automatic' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: true,
    // The bridge chunks load only inside the desktop shell, on demand; no preload list.
    modulePreload: false,
    target: 'es2021',
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['src/test-setup.ts'],
    include: ['src/**/*.test.{ts,tsx}', 'tools/**/*.test.mjs', '../packages/api/src/**/*.test.ts'],
  },
});
