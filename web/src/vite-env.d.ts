/// <reference types="vite/client" />

interface ImportMetaEnv {
  // The web service's base URL and socket URL; empty or unset means the page's own origin.
  readonly VITE_API_BASE_URL?: string;
  readonly VITE_WS_URL?: string;
}
