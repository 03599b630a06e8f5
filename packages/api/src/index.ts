// The web-service client package.
export * from './types';
export * from './http';
export * from './websocket';
export * from './client';
