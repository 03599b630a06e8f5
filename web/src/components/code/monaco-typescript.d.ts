// The TypeScript language's defaults as its own module exports them; the package types them only
// on its `monaco.typescript` namespace of the full editor, which this view does not load.
declare module 'monaco-editor/esm/vs/language/typescript/monaco.contribution.js' {
  interface LanguageServiceDefaults {
    getCompilerOptions(): Record<string, unknown>;
    setCompilerOptions(options: Record<string, unknown>): void;
  }
  export const typescriptDefaults: LanguageServiceDefaults;
  export const javascriptDefaults: LanguageServiceDefaults;
}
