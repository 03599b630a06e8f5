// The signed-in user, as the web service and the demo entry give it, and its decoder: the user
// arrives from the service, from the hand-over and from local storage, and is shown by the chat
// view's sidebar, so a field of another type takes its default there instead of failing a render.
import { lenient, number, record, text, withDefault, type Decoded } from './decode';

const count = withDefault(number, 0);

// Only `id` is required: conversations are stored under it.
export const userInfo = record({
  id: text,
  email: withDefault(text, ''),
  name: withDefault(text, ''),
  avatar: withDefault<string | null>(text, null),
  role: withDefault(text, ''),
  plan: withDefault(text, ''),
  usage: lenient(record({ tokens: count, requests: count, storage: count })),
  createdAt: lenient(number),
  lastLoginAt: lenient(number),
});

export type UserInfo = Decoded<typeof userInfo>;
