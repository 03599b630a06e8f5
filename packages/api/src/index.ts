// The maker's live-event socket client: the one part of the web service the page keeps open.
// Requests to the web service go through the page's own road (web/src/lib/service-fetch.ts).
export * from './types';
export * from './websocket';
