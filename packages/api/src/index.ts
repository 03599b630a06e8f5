// The web-service client package.
export {};
