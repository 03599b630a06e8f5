// The signed-in user, as the web service and the demo entry give it.
export interface UserInfo {
  id: string;
  email: string;
  name: string;
  avatar: string | null;
  role: string;
  plan: string;
  usage?: { tokens: number; requests: number; storage: number };
  createdAt?: number;
  lastLoginAt?: number;
}
