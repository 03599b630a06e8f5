// What the page shell hands the chat view: its conversations, the signed-in user and the sign-out.
// Apart from the view, so the shell holds it without loading the view's chunk.
import { createContext } from 'react';
import type { UserInfo } from '../../lib/user-info';
import type { Conversations } from './use-conversations';

export interface ChatSession {
  chat: Conversations;
  user: UserInfo;
  signOut: () => void;
}

export const ChatSessionContext = createContext<ChatSession | null>(null);
