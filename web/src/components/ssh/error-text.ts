// A rejection of `invoke` carries the command's text (a string) or an Error outside the shell.
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
