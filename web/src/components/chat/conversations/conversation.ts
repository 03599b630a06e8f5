// One entry of the signed-in user's conversation list.
export interface Conversation {
  id: string;
  title: string;
  lastMessage: string;
  updatedAt: number;
  messageCount: number;
}
